// The manifests of the file and message dialog service and of the opener service.
#include "catalogue.h"
#include "rules.h"

#include <array>

namespace scribolt::catalogue {

namespace {

using namespace std::string_view_literals;

constexpr std::array dialog_commands{"message"sv, "open"sv, "save"sv};
constexpr std::array dialog_default{"allow-message"sv, "allow-save"sv, "allow-open"sv};

constexpr std::array opener_commands{"open_path"sv, "open_url"sv, "reveal_item_in_dir"sv};
// Opening files and folders by path is not granted by default; addresses are, within the
// patterns of "allow-default-urls".
constexpr std::array opener_default{"allow-open-url"sv, "allow-reveal-item-in-dir"sv,
                                    "allow-default-urls"sv};
constexpr std::array default_url_patterns{"mailto:*"sv, "tel:*"sv, "http://*"sv, "https://*"sv};

} // namespace

void add_dialog_and_opener(shell::acl::Catalogue& catalogue) {
    auto dialog = command_pair_manifest(dialog_commands, dialog_default);
    // The question and confirmation boxes are message boxes to the service, so their pairs
    // allow and deny "message" under names of their own.
    put(dialog, entry("allow-ask", {"message"}, {}));
    put(dialog, entry("allow-confirm", {"message"}, {}));
    put(dialog, entry("deny-ask", {}, {"message"}));
    put(dialog, entry("deny-confirm", {}, {"message"}));
    catalogue.insert_or_assign("dialog", std::move(dialog));

    auto opener = command_pair_manifest(opener_commands, opener_default);
    auto default_urls = entry("allow-default-urls", {}, {});
    default_urls.scope_allowed.emplace();
    for (const std::string_view pattern : default_url_patterns) {
        shell::acl::ScopeEntry url = shell::acl::ScopeEntry::object();
        url["url"] = pattern;
        default_urls.scope_allowed->push_back(std::move(url));
    }
    put(opener, std::move(default_urls));
    catalogue.insert_or_assign("opener", std::move(opener));
}

} // namespace scribolt::catalogue
