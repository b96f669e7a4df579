/*
 * Collects a component's parameters into a table through two optional interfaces; a component with
 * neither adds nothing.
 */
#include "levels/parameter_writer.hpp"

#include "levels/contact_contracts.hpp"
#include "levels/level_loader.hpp"
#include "levels/serialized_parameters.hpp"

namespace vindle {

void ParameterWriter::UpdateParametersFromLevelObject(const eng::Component& object,
                                                      ParameterTable& table) {
    // Writing by name needs a JSON object, so null or another kind of value gives way to an empty
    // one, while an existing object keeps its other entries.
    if (!table.is_object())
        table = ParameterTable::object();
    if (const auto* marked = dynamic_cast<const ISerializedParameters*>(&object)) {
        for (const SerializedParameter& parameter : marked->SerializedParameters())
            table[VindleUtils::SanitizeName(parameter.name)] = parameter.text(object);
    }
    // Runs last, so a key assigned here replaces a marked parameter of the same name.
    if (const auto* writer = dynamic_cast<const ICustomParameterWriter*>(&object))
        writer->WriteCustomParameter(table);
}

void LevelLoader::UpdateParametersFromLevelObject(const eng::Component& object,
                                                  ParameterTable& table) {
    ParameterWriter::UpdateParametersFromLevelObject(object, table);
}

}  // namespace vindle
