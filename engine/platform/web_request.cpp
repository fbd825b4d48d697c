/*
 * Fetches an http or https address in the background and shows the outcome to the game from its
 * update phase. Send starts the transfer once, through the browser's fetch or through curl on a
 * detached thread, and hands it a shared reference to the state. The transfer fills in the result
 * and sets `done` last. A wait's Poll then sees `done` and sets `delivered`; until then the
 * accessors answer as if the request were still running. The state is reference-counted, so the
 * request, its waits and the transfer may end in any order.
 */
#include "engine/platform/web_request.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include "engine/platform/browser_page.h"
#else
#include <curl/curl.h>
#endif

#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/log.h"

namespace cascade {

namespace detail {
struct WebRequestState {
    std::atomic<bool> done{false};
    // Written by the transfer thread before `done` is set, read on the main thread after.
    WebRequestResult result = WebRequestResult::InProgress;
    long code = 0;
    std::string text;
    std::string error;
    bool tooLarge = false;
    // Main thread only: the outcome is shown from the update phase in which a wait saw `done`,
    // so what the game reads never changes between two of its own statements.
    mutable bool delivered = false;
};
}  // namespace detail

namespace {

bool IsHttpAddress(const std::string& url) {
    auto starts = [&](const char* scheme) {
        size_t n = std::char_traits<char>::length(scheme);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

#ifdef __EMSCRIPTEN__
// The browser's fetch: it follows redirects itself and ends on the page's thread, between frames.
void FetchEnded(emscripten_fetch_t* fetch) {
    // This is the heap-held reference made in StartTransfer. It keeps the state alive even if the
    // request is already gone, and must be deleted here, after the last use of `state`.
    auto* held = static_cast<std::shared_ptr<detail::WebRequestState>*>(fetch->userData);
    detail::WebRequestState& state = **held;
    state.code = fetch->status;
    if (fetch->status >= 400) {
        state.result = WebRequestResult::ProtocolError;
        state.error = "HTTP status " + std::to_string(fetch->status);
    } else if (fetch->status == 0) {
        state.result = WebRequestResult::ConnectionError;
        state.error =
            fetch->statusText[0] ? fetch->statusText : "no answer (offline, refused, timed out or blocked)";
    } else if (fetch->numBytes > WebRequest::kMaxAnswerBytes) {
        state.result = WebRequestResult::ConnectionError;
        state.error =
            "the answer is larger than " + std::to_string(WebRequest::kMaxAnswerBytes >> 20) + " MiB";
    } else {
        state.result = WebRequestResult::Success;
        // Copied out before emscripten_fetch_close below, which frees the fetch and its data.
        state.text.assign(fetch->data, size_t(fetch->numBytes));
    }
    state.done.store(true, std::memory_order_release);
    emscripten_fetch_close(fetch);
    delete held;
    BrowserPage::Wake();  // a page at rest looks at the answer in its next frame
}

// The browser sets its own connection time limit; the whole request keeps ours.
void StartTransfer(std::shared_ptr<detail::WebRequestState> state, const std::string& url, long timeoutMs,
                   long /*connectTimeoutMs*/) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(timeoutMs);
    // One handler serves both endings, since it tells them apart by the status and the size.
    attr.onsuccess = FetchEnded;
    attr.onerror = FetchEnded;
    // userData is a plain pointer and cannot hold a reference count, so the shared_ptr itself goes
    // on the heap. FetchEnded takes it back and deletes it.
    attr.userData = new std::shared_ptr<detail::WebRequestState>(std::move(state));
    emscripten_fetch(&attr, url.c_str());
}
#else
// curl hands over the body in pieces of size * count bytes. An answer of exactly kMaxAnswerBytes
// is taken; a piece that would pass the limit is refused whole. `tooLarge` lets Transfer name the
// real reason instead of curl's general write error.
size_t Append(char* data, size_t size, size_t count, void* out) {
    auto* state = static_cast<detail::WebRequestState*>(out);
    // Returning less than was given ends the transfer: an endless answer must not fill the memory.
    if (state->text.size() + size * count > WebRequest::kMaxAnswerBytes) {
        state->tooLarge = true;
        return 0;
    }
    state->text.append(data, size * count);
    return size * count;
}

// Body of the transfer thread. It owns its copies of the state reference and the address, because
// the request may be destroyed meanwhile. Every path sets `done` as its last write to the state.
void Transfer(std::shared_ptr<detail::WebRequestState> state, std::string url, long timeoutMs,
              long connectTimeoutMs) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        state->result = WebRequestResult::ConnectionError;
        state->error = "cannot start a transfer";
        state->done = true;
        return;
    }
    // curl writes its error text here during the transfer, so the buffer has to live until the
    // handle is done with it.
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // a timeout must not raise a signal in a thread
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, state.get());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    CURLcode code = curl_easy_perform(curl);
    // CURLE_OK means only that an answer arrived in full. A 404 also lands here, so the status is
    // checked separately; its body stays in `text`.
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &state->code);
        if (state->code >= 400) {
            state->result = WebRequestResult::ProtocolError;
            state->error = "HTTP status " + std::to_string(state->code);
        } else {
            state->result = WebRequestResult::Success;
        }
    } else {
        state->result = WebRequestResult::ConnectionError;
        state->error = state->tooLarge ? "the answer is larger than " +
                                             std::to_string(WebRequest::kMaxAnswerBytes >> 20) + " MiB"
                                       : std::string(message[0] ? message : curl_easy_strerror(code));
        // Drops whatever part of the body came before the failure, so a partial answer is never
        // read as a whole one.
        state->text.clear();
    }
    curl_easy_cleanup(curl);
    // The release store pairs with the acquire load in Poll: a main thread that sees `done` also
    // sees the fields written above. Nothing may be written to the state after it.
    state->done.store(true, std::memory_order_release);
}

void StartTransfer(std::shared_ptr<detail::WebRequestState> state, const std::string& url, long timeoutMs,
                   long connectTimeoutMs) {
    // curl's global setup has to come before the first transfer and run once, even if requests
    // start from several threads.
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::thread(Transfer, std::move(state), url, timeoutMs, connectTimeoutMs).detach();
}
#endif

}  // namespace

// Looks only at `delivered`, not at `done`: a transfer that has just ended still waits for Poll to
// show it.
bool WebRequestWait::ReadyNow() {
    return _state->delivered;
}

bool WebRequestWait::Poll() {
    if (_state->done.load(std::memory_order_acquire)) _state->delivered = true;
    return _state->delivered;
}

// Without a positive timeout, 10 seconds are used. A connect timeout counts only when it is
// shorter than the whole: with 10 seconds in all, 3 stays 3, while 0 or 15 becomes 10. `_timeout`
// must stay declared before `_connectTimeout`, which reads it.
WebRequest::WebRequest(std::string url, float timeoutSeconds, float connectTimeoutSeconds)
    : _url(std::move(url)),
      _timeout(timeoutSeconds > 0 ? timeoutSeconds : 10),
      _connectTimeout(connectTimeoutSeconds > 0 && connectTimeoutSeconds < _timeout ? connectTimeoutSeconds
                                                                                    : _timeout),
      _state(std::make_shared<detail::WebRequestState>()) {}

WebRequest::~WebRequest() = default;

WebRequestWait WebRequest::Send(const CancellationToken& token) {
    if (!_sent) {
        _sent = true;
        if (!IsHttpAddress(_url)) {
            Log::Warning("Web request refused for \"", _url, "\": only http and https addresses are fetched");
            _state->result = WebRequestResult::ConnectionError;
            _state->error = "not an http or https address";
            _state->done = true;
            // No transfer runs for a refused address, so the outcome is delivered here and the
            // returned wait is ready at once.
            _state->delivered = true;
        } else {
            StartTransfer(_state, _url, long(_timeout * 1000), long(_connectTimeout * 1000));
        }
    }
    return WebRequestWait(_state, token);
}

bool WebRequest::IsDone() const {
    return _state->delivered;
}

WebRequestResult WebRequest::Result() const {
    return IsDone() ? _state->result : WebRequestResult::InProgress;
}

long WebRequest::ResponseCode() const {
    return IsDone() ? _state->code : 0;
}

// Returns a reference, so the unfinished case needs a string that outlives the call. Once done it
// points into the shared state; copy the text to keep it longer than the request.
const std::string& WebRequest::Text() const {
    static const std::string kEmpty;
    return IsDone() ? _state->text : kEmpty;
}

const std::string& WebRequest::Error() const {
    static const std::string kEmpty;
    return IsDone() ? _state->error : kEmpty;
}

}  // namespace cascade
