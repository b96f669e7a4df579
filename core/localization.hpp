#pragma once
// Texts on screen are terms of a table: language -> term -> text, read once from
// "Data/Localization" (only English for now). A text may carry named parameters written
// "{[NAME]}" ("Level {[VALUE]}"). A term the table lacks shows the term itself, so a caption
// built at run time ("Level 5") still reads right.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/ui/text.hpp"

namespace vindle {

namespace Localization {
inline constexpr std::string_view kTable = "Data/Localization";
inline constexpr std::string_view kDefaultLanguage = "English";

/// The term's text in the current language, or the term itself.
const std::string& Lookup(std::string_view term);
bool HasTerm(std::string_view term);
/// Reads the table again on the next lookup (tests, a changed resource root).
void Reset();
/// `text` with every "{[NAME]}" of the given parameters replaced; others are left as written.
std::string ApplyParameters(std::string_view text,
                            const std::vector<std::pair<std::string, std::string>>& parameters);
}  // namespace Localization

/// A text element that shows a term with its parameters, written again only when either
/// changes.
class LocalizedText final : public eng::Component {
public:
    eng::Ref<eng::Text> text;

    void SetTerm(std::string_view term);
    const std::string& Term() const { return term_; }
    /// Sets one named parameter ("VALUE", "PROGRESS").
    void SetParameter(std::string_view name, std::string_view value);
    void SetParameter(std::string_view name, int value);
    /// What the text shows now.
    std::string Shown() const;

protected:
    void Awake() override;

private:
    void Apply();
    std::string term_;
    std::vector<std::pair<std::string, std::string>> parameters_;
};

}  // namespace vindle
