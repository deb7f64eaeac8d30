// The decimal reader: anything it accepts is finite, and the file's form of that double reads
// back as the same double.
#include "fuzz_support.h"
#include "numbers/decimal_number.h"
#include "settings/settings_json.h"

#include <cctype>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quillmere::fuzz::require;
    const std::string_view text = quillmere::fuzz::input_text(data, size);
    if (const auto value = quillmere::parse_decimal(text)) {
        require(std::isfinite(*value), "only finite numbers");
        const auto back = quillmere::parse_decimal(quillmere::format_double(*value));
        require(back && *back == *value && std::signbit(*back) == std::signbit(*value),
                "the written form reads back");
    }
    const std::string_view trimmed = quillmere::trim_blanks(text);
    require(trimmed.empty() || (!std::isspace(static_cast<unsigned char>(trimmed.front())) &&
                                !std::isspace(static_cast<unsigned char>(trimmed.back()))),
            "no blanks left at the ends");
    return 0;
}
