#pragma once
// CounterBehaviour: the level number shown during play. Its clips call Change (animation event)
// at the moment the number should turn to the current level.

#include "engine/anim/message_table.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle::classic {

class CounterBehaviour final : public eng::Component, public eng::MessageReceiver {
public:
    eng::Ref<eng::TextRenderer> text;
    /// Character sizes up to 99 and from 100.
    float sizeSmallNumbers = 0.207f;
    float sizeLargeNumbers = 0.18f;
    /// World size of the text per unit of character size.
    float fontScale = 5;

    /// Shows the controller's level.
    void Change();

    const eng::MessageTable& Messages() const override;
};

}  // namespace vindle::classic
