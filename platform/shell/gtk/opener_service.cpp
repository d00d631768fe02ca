// The opener service: opens a URL with the desktop's default handler for its scheme, never
// through a shell, and only when the opener's scope admits it.
#include "../app.h"
#include "../args.h"
#include "../opener_policy.h"
#include "gobject_ptr.h"

#include <gio/gio.h>

namespace shell {
namespace {

// Link clicks that would leave the page (a new window, or Ctrl/Shift held) go to the opener.
constexpr const char* kInitScript = R"js((() => {
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((el) => el instanceof Node && el.nodeName.toUpperCase() === 'A');
    if (!link || !link.href) return;
    if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    const url = new URL(link.href);
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    event.preventDefault();
    window.__MIREL_INTERNALS__.invoke('plugin:opener|open_url', { url: url.toString() });
  });
})();)js";

void open_url(AppHandle& app, Invoke& call) {
    const auto url = read_string_argument(call.body, "open_url", "url");
    if (!url) {
        call.reply.resolve(InvokeResponse::failure(Json(url.error())));
        return;
    }
    const std::string& text = *url;
    if (auto refused = check_opener_url(app.context().acl, call, text)) {
        call.reply.resolve(InvokeResponse::failure(Json(*refused)));
        return;
    }
    gtk::ErrorPtr error;
    if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, error.out())) {
        std::string message = error ? error->message : "failed to open the URL";
        call.reply.resolve(InvokeResponse::failure(Json(message)));
        return;
    }
    call.reply.resolve(InvokeResponse::success(Json(nullptr)));
}

} // namespace

ServiceRegistration opener_service() {
    return make_service("opener", kInitScript, {{"open_url", open_url}});
}

} // namespace shell
