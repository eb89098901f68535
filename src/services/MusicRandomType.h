#pragma once

namespace orvia {

// How SoundManager::PlayRandomMusic plays a list of tracks: one of them, picked at random and
// looped (Single), or all of them one after another in a shuffled order that then repeats (All).
enum class MusicRandomType { Single = 0, All = 1 };

}  // namespace orvia
