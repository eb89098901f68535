#include "engine/Log.h"

int main(int argc, char** argv) {
    orvia::Log::Info("[Orvia] Starting");
    return 0;
}
