#pragma once
// The level editor's parameter writer: an object (or behaviour) back into its parameter table.

#include "core/vindle_utils.hpp"
#include "engine/scene/component.hpp"

namespace vindle::ParameterWriter {

/// Sets, in table order, the key of every stored field (its stored name) to the field's value
/// as text: vector text, an enumeration's name, "True" or
/// "False", numbers with a decimal point whatever the device's language, a text as it is (""
/// when never set). Then the object's custom writer, when it has one. Other keys of the table
/// stay as they were; a table that is not an object yet becomes one.
void UpdateParametersFromLevelObject(const eng::Component& object, ParameterTable& table);

}  // namespace vindle::ParameterWriter
