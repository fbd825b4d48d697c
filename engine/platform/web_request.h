#pragma once

// A plain HTTP(S) GET sent on a background thread (the browser's fetch in the browser build) and
// awaited from a flow:
//
//   WebRequest probe("https://example.com/");
//   co_await probe.Send(ct);                   // resumes in the update phase once it has ended
//   if (probe.Result() != WebRequestResult::ConnectionError) ShowOnline();
//
// Awaiting never throws for a failed request (only for a cancelled token): the outcome is read
// from Result(). The request's own state outlives the object, so destroying a request (or the
// flow holding it) while the transfer runs is safe; the transfer then ends on its own.

#include <memory>
#include <string>

#include "engine/async/task_scheduler.h"

namespace cascade {

enum class WebRequestResult {
    InProgress,       // not sent, or not ended yet
    Success,          // an answer with a status below 400
    ConnectionError,  // no answer: no network, refused, timed out, or an address that is not http(s)
    ProtocolError,    // the server answered with an error status (400 and above)
};

namespace detail {
struct WebRequestState;
}

/// Resumes once its request has ended; see WebRequest::Send.
class WebRequestWait final : public ScheduledWait {
public:
    WebRequestWait(std::shared_ptr<const detail::WebRequestState> state, const CancellationToken& token)
        : ScheduledWait(token), _state(std::move(state)) {}

protected:
    bool ReadyNow() override;
    bool Poll() override;

private:
    std::shared_ptr<const detail::WebRequestState> _state;
};

class WebRequest {
public:
    /// Only http and https addresses are fetched, and redirects only to such addresses; anything
    /// else ends as a ConnectionError. The transfer gives up after `timeoutSeconds` in all, and
    /// after `connectTimeoutSeconds` (0: the whole timeout) without a connection.
    explicit WebRequest(std::string url, float timeoutSeconds = 10, float connectTimeoutSeconds = 0);

    /// The largest answer taken; a longer one ends as a ConnectionError.
    static constexpr size_t kMaxAnswerBytes = 8u << 20;
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;  // one owner reads the one result
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& Url() const { return _url; }
    /// Starts the transfer (once; later calls only return a new wait) and returns a wait for
    /// its end. The wait never ends in the frame in which it began unless the request had
    /// already ended and been seen by an earlier wait, or was refused at once.
    /// The outcome (IsDone, Result, ...) shows from the update phase in which a wait saw the
    /// transfer end, not at the moment the background thread finished.
    [[nodiscard]] WebRequestWait Send(const CancellationToken& token = {});

    bool IsDone() const;
    WebRequestResult Result() const;
    /// The HTTP status, or 0 when no answer came.
    long ResponseCode() const;
    /// The answer's body (empty until done).
    const std::string& Text() const;
    /// What went wrong, for the log; empty on success.
    const std::string& Error() const;

private:
    std::string _url;
    float _timeout;
    float _connectTimeout;
    bool _sent = false;
    std::shared_ptr<detail::WebRequestState> _state;
};

}  // namespace cascade
