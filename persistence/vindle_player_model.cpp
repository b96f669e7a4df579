/*
 * Connects a settings model to a file source for one player. Both entry points end in SetUp, one
 * with the registered model and the other with this object.
 */
#include "persistence/vindle_player_model.hpp"

#include "engine/core/log.hpp"
#include "persistence/file_source.hpp"

namespace vindle {

void VindleSettingsModel::Initialize(const std::string& playerId) {
    // Nothing is created here, so a model must be registered before this call.
    auto* model = VindleSettingsModel::Instance();
    if (!model) {
        eng::Log::Error("VindleSettingsModel.Initialize: no settings model is registered");
        return;
    }
    SetUp(*model, playerId);
}

void VindleSettingsModel::InitializeFor(const std::string& playerId) {
    SetUp(*this, playerId);
}

void VindleSettingsModel::SetUp(tallow::PlayerModel<VindleSettingsData>& model,
                                const std::string& playerId) {
    // Passes the function rather than a record, so no default record is made at this point.
    auto parameters = std::make_shared<tallow::FileSourceParameters<VindleSettingsData>>(
        playerId, &VindleSettingsModel::GetDefaultData);
    model.Initialize(playerId, std::move(parameters),
                     std::make_shared<tallow::FileSource<VindleSettingsData>>());
}

std::shared_ptr<VindleSettingsData> VindleSettingsModel::GetDefaultData() {
    return VindleSettingsData::NewRecord();
}

}  // namespace vindle
