/*
 * Runs each chain's requests. Ask sends one query per call on the background runner, over the
 * connection the chain keeps, and hands the result to `next` on completion; that callback decides
 * whether to call Ask again. Escape only sets the chain's cancel flag, which the next Ask checks:
 * it then ends the chain and runs onCancel instead of sending. OnlineChains holds the latest chain
 * weakly, so Esc reaches it only while its owner keeps it.
 */
#include "online/request_chain.h"

#include "config/constants.h"
#include "data/log.h"
#include "kernel/register_context.h"

namespace tarvo {

RequestChain::RequestChain(BackgroundRunner& runner, std::string prefix, long timeoutMs)
    : runner_(runner),
      prefix_(std::move(prefix)),
      connection_(std::make_shared<BackOfficeConnection>()),
      timeoutMs_(timeoutMs) {}

void RequestChain::Ask(const std::string& query, std::function<void(const BackOfficeResult&)> next) {
    if (cancelled_) {
        ProgramLog().Write(1, "Online: the request chain was stopped by the cashier before " + query.substr(0, 8));
        // onCancel is moved out before End clears it, so the callback still runs after the chain
        // has let go of its connection.
        auto cancel = std::move(onCancel);
        End();
        if (cancel) cancel();
        return;
    }
    const std::string prefix = prefix_;
    // A chain ended earlier has no connection; a later Ask makes a fresh one rather than using an
    // empty pointer.
    if (!connection_) connection_ = std::make_shared<BackOfficeConnection>();
    // Copies go into the background work, so the connection stays alive until the request returns
    // even if End runs meanwhile.
    auto connection = connection_;
    const long timeoutMs = timeoutMs_;
    RunInBackground<BackOfficeResult>(
        runner_,
        [connection, prefix, query, timeoutMs](std::stop_token stop) {
            return connection->Request(prefix, query, timeoutMs, stop);
        },
        [prefix, query, next = std::move(next)](BackOfficeResult r) {
            if (!r) BackOfficeRequest_LogFailure(prefix, query, r);
            next(r);
        });
}

void RequestChain::End() {
    running_ = false;
    onCancel = nullptr;
    connection_.reset();
}

std::shared_ptr<RequestChain> OnlineChains::Start(BackgroundRunner* runner) {
    // The runner is taken from the argument first, then from the one given at construction, then
    // from the register.
    if (!runner) runner = runner_ ? runner_ : Reg().runner;
    if (!runner) return nullptr;
    auto chain = std::make_shared<RequestChain>(*runner, gConstants.servers.RequestPrefix(), timeoutMs_);
    current_ = chain;
    return chain;
}

bool OnlineChains::Escape() {
    const auto chain = current_.lock();
    if (!chain || !chain->Running()) return false;
    chain->Cancel();
    return true;
}

}  // namespace tarvo
