/*
 * Multiplies each picture's starting scale by the shared zoom every frame; Start must record those
 * scales first, and using them keeps zooms from compounding.
 */
#include "input/ScalePictures.h"

#include "engine/core/Node.h"

namespace orvia {

void ScalePictures::Start() {
    if (Node* pic = Pic1.Get()) {
        _pic1Scale = pic->LocalScale();
    }
    if (Node* pic = Pic2.Get()) {
        _pic2Scale = pic->LocalScale();
    }
}

void ScalePictures::Update() {
    if (Node* pic = Pic1.Get()) {
        pic->SetLocalScale(_pic1Scale * scaleData);
    }
    if (Node* pic = Pic2.Get()) {
        pic->SetLocalScale(_pic2Scale * scaleData);
    }
}

}  // namespace orvia
