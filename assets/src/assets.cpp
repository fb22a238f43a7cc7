/*
 * Serves pictures linked into the program as byte ranges, found by walking the kBlobs table. Data
 * copies a found range into a map that lives as long as the process, so repeated calls return the
 * same vector. Has and Names read only the table.
 */
#include "assets/assets.h"

#include <map>
#include <mutex>

namespace assets::detail {
struct Blob {
    const char *name;
    const unsigned char *begin;
    const unsigned char *end;
};
// The loops below run until an entry whose name is null, so the table has to end with one.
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
        // Cut at the last dot, "splash.bmp" also answers to "splash"; the earlier entry wins where
        // two share a stem.
        auto dot = n.rfind('.');
        if (dot != std::string_view::npos && n.substr(0, dot) == name)
            return b;
    }
    return nullptr;
}

} // namespace

const std::vector<uint8_t> &Data(std::string_view name)
{
    static std::mutex lock;
    static std::map<std::string, std::vector<uint8_t>, std::less<>> cache;
    const detail::Blob *b = Find(name);
    if (!b)
        throw std::out_of_range("no built-in picture named \"" + std::string(name) + "\"");
    std::lock_guard<std::mutex> guard(lock);
    // Keyed by the full name, so both spellings share one copy. Map nodes do not move, so
    // references handed out earlier survive later insertions.
    auto it = cache.find(b->name);
    if (it == cache.end())
        it = cache.emplace(b->name, std::vector<uint8_t>(b->begin, b->end)).first;
    return it->second;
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
