/*
 * Drives web requests against servers on the local machine and checks what the awaiting code sees.
 * A coroutine awaits the transfer and sets a flag once it gets past the await, while the test
 * steps frames by hand until the task ends. The outcome is then read from the request itself,
 * since failed transfers do not fault the task. Other cases cover addresses refused without a
 * transfer, redirects away from the web, and cancelling a wait whose transfer is still running.
 */
#include "engine/platform/web_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/app/manual_frames.h"
#include "engine/async/task.h"
#include "support/loopback_server.h"

namespace cascade {
namespace {

using namespace testing_support;

class WebRequestTest : public testing::Test {
protected:
    /// Runs frames (with a little real time between them) until the task has ended.
    static int FramesUntil(const Task<>& task) {
        // At most 2000 frames, so a transfer that never ends cannot hang the test. The loop
        // returns in either case, and callers must check that the task really ended.
        int frames = 0;
        while (!task.IsCompleted() && frames < 2000) {
            // The transfer needs real time, which stepping frames alone would not give it.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ManualFrames::Step();
            ++frames;
        }
        return frames;
    }
    // Holds references to the request and the flag, so the flag must outlive the task and the
    // request must last until the wait has ended. The flag is set only if the await returns
    // normally.
    static Task<> Probe(WebRequest& request, bool& resumed, CancellationToken ct = {}) {
        co_await request.Send(ct);
        resumed = true;
    }
};

TEST_F(WebRequestTest, OutcomesAreReadAfterTheAwaitWithoutThrowing) {
    struct Case {
        const char* name;
        std::string reply;  // empty: nothing listens
        WebRequestResult result;
        long code;
        std::string text;
    };
    const Case cases[] = {
        {"ok", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello",
         WebRequestResult::Success, 200, "hello"},
        {"server error status",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnope",
         WebRequestResult::ProtocolError, 404, "nope"},
        {"refused", "", WebRequestResult::ConnectionError, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives until the end of the row, so the server is there for the whole transfer.
        std::unique_ptr<OneShotServer> server;
        if (!c.reply.empty()) server = std::make_unique<OneShotServer>(c.reply);
        WebRequest request(server ? server->Url() : RefusedUrl(), 5);
        bool resumed = false;
        Task<> task = Probe(request, resumed);
        EXPECT_FALSE(resumed) << "the transfer runs in the background";
        // The coroutine has already run as far as its await by the time Probe returns, so the
        // request is in progress before any frame is stepped.
        EXPECT_EQ(request.Result(), WebRequestResult::InProgress);
        FramesUntil(task);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_FALSE(task.IsFaulted()) << "a failed request is an outcome, not an error";
        EXPECT_TRUE(resumed);
        EXPECT_EQ(request.Result(), c.result);
        EXPECT_EQ(request.ResponseCode(), c.code);
        EXPECT_EQ(request.Text(), c.text);
        EXPECT_EQ(request.Error().empty(), c.result == WebRequestResult::Success);
    }
}

TEST_F(WebRequestTest, OnlyWebAddressesAreFetched) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "", "gopher://x"}) {
        SCOPED_TRACE(url);
        WebRequest request(url);
        bool resumed = false;
        Task<> task = Probe(request, resumed);
        // No frame is stepped here: Send finishes without suspending, and Probe runs to its end
        // inside the call.
        EXPECT_TRUE(resumed) << "refused at once, without waiting for a frame";
        EXPECT_EQ(request.Result(), WebRequestResult::ConnectionError);
        EXPECT_TRUE(request.Text().empty());
    }
}

TEST_F(WebRequestTest, ARedirectToAnythingButTheWebIsNotFollowed) {
    // An answer from outside must not point the game at a local file or another protocol.
    for (const char* target :
         {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "dict://127.0.0.1/"}) {
        SCOPED_TRACE(target);
        OneShotServer server("HTTP/1.1 302 Found\r\nLocation: " + std::string(target) +
                             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        WebRequest request(server.Url(), 2.0f);
        bool resumed = false;
        Task<> task = Probe(request, resumed);
        FramesUntil(task);
        ASSERT_TRUE(resumed);
        // Which failure is reported is left open; what matters is that the redirect does not count
        // as a success and leaves no text.
        EXPECT_NE(request.Result(), WebRequestResult::Success);
        EXPECT_EQ(request.Text().find("root:"), std::string::npos);
        EXPECT_TRUE(request.Text().empty());
    }
}

TEST_F(WebRequestTest, CancellingTheTokenEndsTheWaitAndTheRequestMayGo) {
    // A server that accepts but never answers keeps the transfer running.
    int port = 0;
    int s = BindLoopback(true, port);
    const std::string url = LoopbackUrl(port);

    CancellationTokenSource cts;
    bool resumed = false;
    // Held by pointer so that it can be destroyed while its transfer still runs. The limit of 0.2
    // seconds lets that transfer end by itself soon afterwards.
    auto request = std::make_unique<WebRequest>(url, 0.2f);
    Task<> task = Probe(*request, resumed, cts.Token());
    ManualFrames::Steps(3);
    EXPECT_FALSE(task.IsCompleted());
    cts.Cancel();
    // Cancelling ends the task within the call, with no frame in between, and the code after the
    // await is not run.
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_FALSE(resumed);
    request.reset();  // the transfer still running in the background must not touch it
    // Waits 400 ms, twice the request's limit, so the transfer ends while the test is still
    // running and the request is already gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    close(s);
}

}  // namespace
}  // namespace cascade
