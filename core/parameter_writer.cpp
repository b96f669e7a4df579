/*
 * Writes a component's stored fields into its parameter table as text, found by dynamic_cast to
 * the interfaces it implements.
 */
#include "core/parameter_writer.hpp"

#include "core/contact_contracts.hpp"
#include "core/serialized_parameters.hpp"

namespace vindle {

void ParameterWriter::UpdateParametersFromLevelObject(const eng::Component& object,
                                                      ParameterTable& table) {
    if (!table.is_object())
        table = ParameterTable::object();
    if (const auto* marked = dynamic_cast<const ISerializedParameters*>(&object)) {
        for (const SerializedParameter& parameter : marked->SerializedParameters())
            table[std::string(parameter.name)] = parameter.text(object);
    }
    // Runs last, so its values win over a stored field under the same key.
    if (const auto* writer = dynamic_cast<const ICustomParameterWriter*>(&object))
        writer->WriteCustomParameter(table);
}

}  // namespace vindle
