#pragma once

namespace orvia {

class Node;

// Two small scenes of the world-space camera components, reachable from the debug console:
// "CameraSample", a camera (GesturesTouchCamera) over a plane of tiles that flies across it and
// back, and "PicturePairSample", a stacked picture pair (PinchZoom, ScalePictures) that one finger
// pans and two fingers zoom. Main thread only.
class CameraSample {
public:
    static constexpr const char* CameraSceneName = "CameraSample";
    static constexpr const char* PicturePairSceneName = "PicturePairSample";
    static constexpr const char* CameraCommand = "CameraScene";
    static constexpr const char* PicturePairCommand = "PicturePairScene";
    // Tiles along each side of the plane, one world unit each.
    static constexpr int PlaneTiles = 24;

    static void BuildCamera(Node& root);
    static void BuildPicturePair(Node& root);
    // Registers both scenes and their debug commands.
    static void Register();
};

}  // namespace orvia
