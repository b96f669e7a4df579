#pragma once
// Tweens on interface elements, tied to the element (a destroyed element kills its tweens):
//   co_await DOAnchorPosX(panel, -53, 0.55f).SetEase(Ease::OutElastic, -7.5f, 0.55f)
//       .WaitForCompletion();
// Colours of images and texts tween through DOColor (graphics are colour targets).

#include "engine/anim/tween.hpp"

namespace eng {

class CanvasGroup;
class Graphic;
class RectTransform;

Tween DOAnchorPos(RectTransform& rect, Vec2 to, float duration);
Tween DOAnchorPosX(RectTransform& rect, float to, float duration);
Tween DOAnchorPosY(RectTransform& rect, float to, float duration);
Tween DOSizeDelta(RectTransform& rect, Vec2 to, float duration);
/// A canvas group's alpha.
Tween DOFade(CanvasGroup& group, float to, float duration);
/// A graphic's colour alpha.
Tween DOFade(Graphic& graphic, float to, float duration);

}  // namespace eng
