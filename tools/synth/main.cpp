// orvia-synth: renders the game's sound clips into a folder as WAV files. The build runs it so
// that the clips live only in the build tree; run it by hand to hear a change at once:
//   orvia-synth <folder>

#include "synth/SoundSynth.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).empty() || std::string(argv[1]).starts_with("-")) {
        std::cerr << "usage: orvia-synth <output folder>\n"
                     "renders the game's button click, found chime, miss buzz and music loops as WAV files\n";
        return 2;
    }
    std::string report;
    std::string error;
    if (!orvia::SoundSynth::WriteAll(argv[1], report, error)) {
        std::cerr << "orvia-synth: " << error << "\n";
        return 1;
    }
    std::cout << report;
    return 0;
}
