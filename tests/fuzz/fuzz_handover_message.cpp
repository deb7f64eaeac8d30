// The hand-over request, which any local process of the user's may send to the running copy:
// what the reader accepts is exactly the request a start would write for that token, and a
// token is always small printable text that goes back into a request whole.
#include "fuzz_support.h"
#include "instance/handover_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quillmere::fuzz::require;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto token = quillmere::read_handover_request(bytes)) {
        require(token->size() <= quillmere::MAX_ACTIVATION_TOKEN, "a token is short");
        for (const char c : *token) {
            require(c > ' ' && c <= '~', "a token is printable without blanks");
        }
        require(quillmere::handover_request(*token) == bytes, "only a start's own request");
    }
    // Any bytes as a launcher's token still give a request that the reader takes.
    require(quillmere::read_handover_request(quillmere::handover_request(bytes)).has_value(),
            "a start's request is always read");
    return 0;
}
