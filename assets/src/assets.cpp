/*
 * Looks pictures up by walking a table that ends at an entry with a null name. Data, Has and Names
 * all read that one table, and no picture bytes are copied.
 */
#include "assets/assets.h"

namespace assets::detail {
struct Blob {
    const char *name;
    const unsigned char *begin;
    const unsigned char *end;
};
extern const Blob kBlobs[];
} // namespace assets::detail

namespace assets {
namespace {

const detail::Blob *Find(std::string_view name)
{
    for (const detail::Blob *b = detail::kBlobs; b->name; ++b) {
        std::string_view n(b->name);
        if (n == name)
            return b;
        // The last dot splits off the extension, so "splash" finds "splash.bmp". Where two entries
        // share a stem, the first in the table wins.
        auto dot = n.rfind('.');
        if (dot != std::string_view::npos && n.substr(0, dot) == name)
            return b;
    }
    return nullptr;
}

} // namespace

std::span<const uint8_t> Data(std::string_view name)
{
    const detail::Blob *b = Find(name);
    if (!b)
        throw std::out_of_range("no built-in picture named \"" + std::string(name) + "\"");
    return {b->begin, b->end};
}

bool Has(std::string_view name) { return Find(name) != nullptr; }

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (const detail::Blob *b = detail::kBlobs; b->name; ++b)
        names.emplace_back(b->name);
    return names;
}

} // namespace assets
