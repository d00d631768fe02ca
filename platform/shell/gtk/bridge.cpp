// The command bridge between the page and the native side.
//
// The page's invoke() sends each call as a fetch POST to the bridge scheme: the command name is
// the path, the argument record the body (JSON text, or raw bytes for a Uint8Array or
// ArrayBuffer). The origin of the call is taken from the Origin header that the engine sets, which
// a page cannot forge; only the application's own pages count as local.
#include "../dispatch.h"
#include "../url.h"
#include "app_impl.h"
#include "utf/utf.h"

#include <libsoup/soup.h>

#include <cstring>
#include <memory>
#include <string>

namespace shell {
namespace {

constexpr const char* kBridge = R"js((() => {
  const endpoint = 'scribolt-ipc://localhost/';
  const isBytes = (v) => v instanceof ArrayBuffer || ArrayBuffer.isView(v);
  async function invoke(cmd, args = {}, options = {}) {
    let body = args;
    if (typeof Blob !== 'undefined' && body instanceof Blob) body = await body.arrayBuffer();
    const kind = isBytes(body) ? 'bytes' : 'json';
    if (kind === 'json') body = JSON.stringify(body === undefined ? {} : body);
    const url = endpoint + encodeURIComponent(cmd) + '?kind=' + kind;
    const response = await fetch(url, { method: 'POST', body, cache: 'no-store' });
    const type = response.headers.get('Content-Type') || '';
    const value = type.startsWith('application/json')
      ? await response.json() : await response.arrayBuffer();
    if (!response.ok) throw value;
    return value;
  }
  Object.defineProperty(window, '__MIREL_INTERNALS__', {
    value: Object.freeze({ invoke }), writable: false, configurable: false,
  });
})();)js";

// The parameters of a bridge address ("kind"), parsed once per call.
class QueryParams {
public:
    explicit QueryParams(const std::string& query)
        : params_(decltype(params_)::adopt(
              query.empty()
                  ? nullptr
                  : g_uri_parse_params(query.c_str(), -1, "&", G_URI_PARAMS_NONE, nullptr))) {}

    std::string text(const char* key) const {
        const auto* value =
            params_ ? static_cast<const char*>(g_hash_table_lookup(params_.get(), key)) : nullptr;
        return value ? value : "";
    }

private:
    gtk::HashTablePtr params_;
};

// Reads the body, but never more than one byte past the largest body a call may carry: that is
// enough to tell a body that is too large, which is refused without being held whole.
Bytes read_body(WebKitURISchemeRequest* request) {
    Bytes body;
    auto stream = gtk::GPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
    if (!stream) {
        return body;
    }
    std::uint8_t chunk[65536];
    while (body.size() <= kMaxBodySize) {
        const std::size_t room = kMaxBodySize + 1 - body.size();
        const gssize n = g_input_stream_read(stream.get(), chunk, std::min(room, sizeof chunk),
                                             nullptr, nullptr);
        if (n <= 0) {
            break;
        }
        body.insert(body.end(), chunk, chunk + n);
    }
    return body;
}

// The command name from the address's path, with every escape decoded. A "%00" stays a NUL
// byte in the name, so that the refusal names the command as it was sent.
std::string command_name(const char* path) {
    if (path == nullptr) {
        return {};
    }
    if (*path == '/') {
        ++path;
    }
    return percent_decode(path);
}

// The reply with every text in it (keys included) made well-formed UTF-8 by the codec's
// replacement rule: a refusal may quote a command name or a path that the page or the file
// system gave as arbitrary bytes, and JSON can only carry Unicode text.
Json valid_text(Json value) {
    if (value.is_string()) {
        return utf::valid_utf8(value.get_ref<const std::string&>());
    }
    if (value.is_array()) {
        for (auto& element : value) {
            element = valid_text(std::move(element));
        }
        return value;
    }
    if (value.is_object()) {
        Json repaired = Json::object();
        for (auto& [key, element] : value.items()) {
            repaired[utf::valid_utf8(key)] = valid_text(std::move(element));
        }
        return repaired;
    }
    return value;
}

// A weak reference to the web view that made a call: the reply is delivered only while the view
// is alive.
class WeakView {
public:
    explicit WeakView(WebKitWebView* view) { g_weak_ref_init(&ref_, view); }
    WeakView(const WeakView&) = delete;
    WeakView& operator=(const WeakView&) = delete;
    ~WeakView() { g_weak_ref_clear(&ref_); }

    // A reference of the caller's own to the view, or null once the view is gone.
    gtk::GPtr<WebKitWebView> get() {
        return gtk::GPtr<WebKitWebView>::adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&ref_)));
    }

private:
    GWeakRef ref_;
};

// Finishes a bridge request with the command's reply. Runs on the main thread.
void finish(WebKitURISchemeRequest* request, bool local, InvokeResponse response) {
    const char* type = "application/json";
    gtk::BytesPtr bytes;
    if (auto* raw = std::get_if<Bytes>(&response.value)) {
        type = "application/octet-stream";
        // The reply's bytes move into the stream instead of being copied: a file's content may
        // be large. The GBytes owns them from here on and destroys them with itself.
        auto owned = std::make_unique<Bytes>(std::move(*raw));
        const auto* data = owned->data();
        const auto length = owned->size();
        bytes = gtk::BytesPtr::adopt(g_bytes_new_with_free_func(
            data, length,
            [](gpointer moved) { std::default_delete<Bytes>{}(static_cast<Bytes*>(moved)); },
            owned.release()));
    } else {
        // After the repair the serializer finds nothing to replace; its own replacement stays
        // only so that no text can ever make it throw on the main loop.
        const std::string text = valid_text(std::move(std::get<Json>(response.value)))
                                     .dump(-1, ' ', false, Json::error_handler_t::replace);
        bytes = gtk::BytesPtr::adopt(g_bytes_new(text.data(), text.size()));
    }
    const auto size = static_cast<gint64>(g_bytes_get_size(bytes.get()));
    auto stream = gtk::GPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto reply = gtk::GPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_content_type(reply.get(), type);
    webkit_uri_scheme_response_set_status(reply.get(), response.ok ? 200 : 400, nullptr);
    // The headers given here replace the response's own, so the content type goes in as well.
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type);
    if (local) {
        soup_message_headers_append(headers, "Access-Control-Allow-Origin", kAppOrigin);
    }
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers); // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

void handle_ipc(WebKitURISchemeRequest* request, gpointer user_data) {
    auto& app = *static_cast<App*>(user_data);
    auto* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin_header = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    const bool local = origin_header && std::strcmp(origin_header, kAppOrigin) == 0;
    // The Origin header decides local or remote; a remote call is matched by the address of
    // the page that made it.
    auto* calling_view = webkit_uri_scheme_request_get_web_view(request);
    const char* page_address = calling_view ? webkit_web_view_get_uri(calling_view) : nullptr;
    const acl::Origin origin{local, page_address ? page_address : ""};

    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method && std::strcmp(method, "OPTIONS") == 0) {
        finish(request, local, InvokeResponse::success(Json(nullptr)));
        return;
    }
    Request call;
    call.method = method ? method : "";

    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const auto parsed =
        gtk::UriPtr::adopt(uri ? g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr) : nullptr);
    std::string query;
    if (parsed) {
        call.command = command_name(g_uri_get_path(parsed.get()));
        query = g_uri_get_query(parsed.get()) ? g_uri_get_query(parsed.get()) : "";
    }

    const QueryParams params(query);
    call.raw_bytes = params.text("kind") == "bytes";
    // Only a call that may run reads its body.
    if (call.method == "POST") {
        call.body = read_body(request);
    }
    auto* view = calling_view;
    if (view) {
        const auto* label =
            static_cast<const char*>(g_object_get_data(G_OBJECT(view), "shell-label"));
        call.webview_label = label ? label : "";
        call.window_label = call.webview_label;
    }

    // The reply may come from any thread; the request is finished on the main thread, and not
    // at all once the web view that made it is gone.
    auto pending_request = std::make_shared<gtk::GPtr<WebKitURISchemeRequest>>(
        gtk::GPtr<WebKitURISchemeRequest>::share(request));
    auto weak = std::make_shared<WeakView>(view);
    AppHandle* handle = &app;
    // The request moves into the closure that runs on the main thread, so that its last
    // reference is always dropped there.
    call.reply = ReplyChannel([handle, pending_request, weak,
                               local](InvokeResponse response) mutable {
        handle->run_on_main([pending_request = std::move(pending_request), weak = std::move(weak),
                             local, response = std::move(response)]() mutable {
            const auto alive = weak->get();
            if (!alive) {
                return;
            }
            finish(pending_request->get(), local, std::move(response));
        });
    });

    // Nothing thrown while the call is handled may unwind into the web view's callback: the
    // call is rejected instead, and the program goes on.
    const ReplyChannel reply = call.reply;
    try {
        handle_request(app, app.services(), app.command_handler(), std::move(call), origin);
    } catch (const std::exception& e) {
        reply.resolve(InvokeResponse::failure(Json(std::string("the call failed: ") + e.what())));
    } catch (...) {
        reply.resolve(InvokeResponse::failure(Json("the call failed")));
    }
}

} // namespace

std::string bridge_script() {
    return kBridge;
}

void register_ipc_scheme(App& app, WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, kIpcScheme, handle_ipc, &app, nullptr);
}

} // namespace shell
