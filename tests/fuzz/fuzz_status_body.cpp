// Hermes' status answer: read as up with a count, or down with none.
#include "fuzz_support.h"
#include "net/status_body_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quillmere::HermesStatus status =
        quillmere::read_status_body(quillmere::fuzz::input_text(data, size));
    quillmere::fuzz::require(status.up || status.active_sessions == 0, "down means no sessions");
    return 0;
}
