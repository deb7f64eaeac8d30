// DeepSeek's balance answer: whatever the body, the token stays accepted and the balance shown
// is a finite figure in a currency the window knows; its parts, when read, are finite figures of
// the entry the balance came from.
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
    require(!result.parts || result.message == "Valid", "no parts without a balance read");
    require(!result.parts ||
                (std::isfinite(result.parts->paid) && std::isfinite(result.parts->granted)),
            "the parts are finite");
    return 0;
}
