// DeepSeek's balance answer: whatever the body, the token stays accepted and the balance shown
// is a finite figure in a currency the window knows.
#include "fuzz_support.h"
#include "net/balance_body_reader.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quillmere::fuzz::require;
    const quillmere::BalanceResult result =
        quillmere::read_balance_body(quillmere::fuzz::input_text(data, size));
    require(result.ok, "an accepted token stays accepted");
    require(std::isfinite(result.balance), "the balance is finite");
    require(result.currency == "USD" || result.currency == "CNY", "a known currency");
    require(result.message == "Valid" || result.balance == 0.0, "no balance without one read");
    return 0;
}
