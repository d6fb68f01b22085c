/*
 * Joins segments, each with its own title order, into one shelf and answers queries over it a page
 * at a time. Building a Body merges the segments' orders into shelf-wide places by title and, for
 * movies, by year. A query intersects sets within each segment, and the places then tell which
 * items fall on the page asked for. The body is shared and constant, so a change of availability
 * makes a new shelf over the same body. The work on segments is spread over a few threads; the
 * builders take their inputs first and are finished once at the end.
 */
#include "reading/catalogue.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <queue>
#include <unordered_map>
#include <utility>

#include "reading/search_words.h"

namespace merlanto {

namespace {

// Limits the genres and the consoles; the shops are asked for with 0 and so are not cut.
constexpr std::size_t mostChoicesOffered = 100;
// A shelf smaller than this is merged on one thread: a second would cost more than it saves.
constexpr std::size_t mergedAlone = 100'000;

// A segment's place and an item's rank in it, packed.
std::uint32_t packed(std::size_t segment, Rank rank) {
    // The segment goes in the upper 16 bits and the rank in the lower: segment 2, rank 5 gives
    // 131077. Both must stay below 65536, and readers undo it with a shift by 16 and the mask
    // 0xFFFF.
    return static_cast<std::uint32_t>(segment << 16 | rank);
}

// The values of one list over every segment: counts added up, each shown as the first segment
// writes it; the `most` most common (all when 0), in folded order.
std::vector<std::string> mergedChoices(const Segments& segments, CatalogueChoice which,
                                       std::size_t most) {
    // Folded value to its index in merged. An index stays right when the vector grows and moves
    // its elements, which a pointer would not.
    std::unordered_map<std::string, std::size_t> at;
    std::vector<ChoiceCount> merged;
    for (const std::shared_ptr<const ShelfSegment>& segment : segments) {
        for (const ChoiceCount& choice : segment->choices(which)) {
            // The index offered is the one a new entry is about to get. For a value already known
            // nothing is inserted, so the first segment's spelling stays and only the count grows.
            const auto [found, added] = at.try_emplace(choice.folded, merged.size());
            if (added) merged.push_back({choice.folded, choice.shown, 0});
            merged[found->second].count += choice.count;
        }
    }
    // Equal counts are settled by the folded text, so the values kept at the cut do not depend on
    // the order in which they were met.
    if (most > 0 && merged.size() > most) {
        std::sort(merged.begin(), merged.end(), [](const ChoiceCount& a, const ChoiceCount& b) {
            if (a.count != b.count) return a.count > b.count;
            return a.folded < b.folded;
        });
        merged.resize(most);
    }
    // Needed with or without the cut: merged is in order of count after it, and in order of first
    // appearance otherwise.
    std::sort(merged.begin(), merged.end(),
              [](const ChoiceCount& a, const ChoiceCount& b) { return a.folded < b.folded; });
    std::vector<std::string> shown;
    shown.reserve(merged.size());
    for (ChoiceCount& choice : merged)
        shown.push_back(std::move(choice.shown));
    return shown;
}

// The items of one part of an answer (all of it, or those in, or those out), by segment.
using Part = std::vector<ItemSet>;

std::size_t countOf(const Part& part) {
    std::size_t total = 0;
    for (const ItemSet& set : part)
        total += set.count();
    return total;
}

}  // namespace

// What a shelf holds apart from availability. The constructor fills it and the shelves then read
// it as constant, which lets several of them share one body. The year orders exist for movies
// only, so takeNewest must not be called for another kind.
struct CatalogueShelf::Body {
    ItemKind kind = ItemKind::movie;
    // Records per segment. It turns a segment and a record within it back into the record's number
    // in the whole shelf.
    std::size_t segmentItems = SEGMENT_ITEMS;
    Segments segments;
    std::size_t size = 0;
    // Each item's place in the whole shelf's order, by segment and rank.
    std::vector<std::vector<std::uint32_t>> placeOf;
    // Movies: every item, the latest year first, each year in the shelf's order (packed), and
    // each item's place in that order.
    std::vector<std::uint32_t> byYear;
    std::vector<std::vector<std::uint32_t>> yearPlaceOf;
    // Filled for movies only, as consoles is for the other kind; the list that does not apply
    // stays empty.
    std::vector<std::string> genres;
    std::vector<std::string> consoles;
    std::vector<std::string> shops;

    Body(ItemKind itemKind, Segments built, std::size_t itemsPerSegment);

    // Takes up to `wanted` items of the part in the shelf's order, after skipping `skip`.
    void take(const Part& part, std::size_t& skip, std::size_t& wanted,
              std::vector<std::pair<std::size_t, Rank>>& taken) const;
    // The same, the latest year first.
    void takeNewest(const Part& part, std::size_t skip, std::size_t wanted,
                    std::vector<std::pair<std::size_t, Rank>>& taken) const;

  private:
    // Places `count` items in the shelf's order: from the first on, or from the last back.
    void place(bool forward, std::size_t count, std::vector<std::uint32_t>& byPlace);
    // Takes the finished title order, place to packed item, and fills byYear and yearPlaceOf from
    // it.
    void orderByYear(const std::vector<std::uint32_t>& byPlace);
};

CatalogueShelf::Body::Body(ItemKind itemKind, Segments built, std::size_t itemsPerSegment)
    : kind(itemKind), segmentItems(itemsPerSegment), segments(std::move(built)) {
    // The segments' own orders merged into the shelf's: by folded title, equal titles as they
    // were recorded (a lower segment holds earlier records).
    placeOf.resize(segments.size());
    // All the tables get their full size before any thread starts, so the merging only writes
    // existing elements and never moves them.
    for (std::size_t s = 0; s < segments.size(); ++s) {
        placeOf[s].resize(segments[s]->size());
        size += segments[s]->size();
    }
    // The first half placed from the front and the second from the back, side by side.
    std::vector<std::uint32_t> byPlace(size);
    // Rounded up for an odd size: with 5 items the front half fills places 0 to 2 and the back
    // half places 4 and 3, so the two threads never write the same element.
    const std::size_t front = (size + 1) / 2;
    if (size >= mergedAlone) {
        // An exception that leaves a thread's function ends the program, so the back half's is
        // carried over here and thrown again on this thread.
        std::exception_ptr failed;
        {
            // The thread is joined at the end of this block, also when the front half throws. Only
            // after that may failed be read and byPlace be used.
            std::jthread back([&] {
                try {
                    place(false, size - front, byPlace);
                } catch (...) {
                    failed = std::current_exception();
                }
            });
            place(true, front, byPlace);
        }
        if (failed) std::rethrow_exception(failed);
    } else {
        place(true, size, byPlace);
    }
    // Both halves must be in place by now, since the year order is derived from the whole of
    // byPlace.
    if (kind == ItemKind::movie) {
        orderByYear(byPlace);
        genres = mergedChoices(segments, CatalogueChoice::genres, mostChoicesOffered);
    } else {
        consoles = mergedChoices(segments, CatalogueChoice::consoles, mostChoicesOffered);
    }
    shops = mergedChoices(segments, CatalogueChoice::shops, 0);
}

// Merges the segments with a heap that holds one head for each segment with items left. The two
// directions run independently and meet in the middle, so they must agree on one strict order
// without ties; otherwise an item could be placed twice and another not at all.
void CatalogueShelf::Body::place(bool forward, std::size_t count,
                                 std::vector<std::uint32_t>& byPlace) {
    // Each segment's next item (or last, going back); equal keys are told apart by the whole
    // titles, each folded once while it waits, then by the segments' order.
    struct Head {
        TitleKey key;
        std::uint32_t segment;
        std::uint32_t rank;
    };
    std::vector<std::string> titles(segments.size());
    // The largest value means that no title is folded yet; no real rank reaches it, as ranks fit
    // in 16 bits.
    std::vector<std::uint32_t> titleRank(segments.size(),
                                         std::numeric_limits<std::uint32_t>::max());
    // One buffer per segment is enough because a segment has a single head at a time. The
    // reference holds until that segment's next title is folded.
    auto titleOf = [&](const Head& head) -> const std::string& {
        if (titleRank[head.segment] != head.rank) {
            segments[head.segment]->foldTitle(static_cast<Rank>(head.rank), titles[head.segment]);
            titleRank[head.segment] = head.rank;
        }
        return titles[head.segment];
    };
    // Titles are folded only when the keys are equal, which spares the work for most of what a key
    // can already decide.
    auto before = [&](const Head& a, const Head& b) {
        if (a.key != b.key) return a.key < b.key;
        const std::string& first = titleOf(a);
        const std::string& second = titleOf(b);
        if (first != second) return first < second;
        return a.segment < b.segment;
    };
    // The heap's top is the next to place.
    auto later = [&](const Head& a, const Head& b) {
        // The standard heap keeps its greatest element on top, so the comparison is turned round
        // when the smallest is to be placed first.
        return forward ? before(b, a) : before(a, b);
    };
    std::vector<Head> heads;
    heads.reserve(segments.size());
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const std::size_t items = segments[s]->size();
        // Skipped also because the last rank, items - 1, would wrap round for an empty segment.
        if (items == 0) continue;
        const auto rank = static_cast<Rank>(forward ? 0 : items - 1);
        heads.push_back({segments[s]->titleKey(rank), static_cast<std::uint32_t>(s), rank});
    }
    std::make_heap(heads.begin(), heads.end(), later);
    for (std::size_t placed = 0; placed < count && !heads.empty(); ++placed) {
        std::pop_heap(heads.begin(), heads.end(), later);
        Head& head = heads.back();
        // Going back, the first item taken gets the last place: with size 5, the second one
        // (placed 1) gets place 3.
        const std::size_t at = forward ? placed : size - 1 - placed;
        placeOf[head.segment][head.rank] = static_cast<std::uint32_t>(at);
        byPlace[at] = packed(head.segment, static_cast<Rank>(head.rank));
        // Going back, the test comes before the step down, as an unsigned rank of 0 would wrap
        // round.
        const bool more = forward ? head.rank + 1 < segments[head.segment]->size() : head.rank > 0;
        if (more) {
            // The popped head sits at the back of the vector, so it is moved on to its segment's
            // neighbouring item there and pushed again.
            head.rank = forward ? head.rank + 1 : head.rank - 1;
            head.key = segments[head.segment]->titleKey(static_cast<Rank>(head.rank));
            std::push_heap(heads.begin(), heads.end(), later);
        } else {
            heads.pop_back();
        }
    }
}

// Years run from latest to earliest, and items of one year keep their title order on both ways
// below.
void CatalogueShelf::Body::orderByYear(const std::vector<std::uint32_t>& byPlace) {
    std::vector<std::int32_t> yearOf;
    yearOf.reserve(byPlace.size());
    for (const std::uint32_t item : byPlace)
        yearOf.push_back(segments[item >> 16]->year(static_cast<Rank>(item & 0xFFFF)));
    byYear.resize(byPlace.size());
    const auto [least, most] = std::minmax_element(yearOf.begin(), yearOf.end());
    // An empty shelf has no least year, so that is tested before anything is read through the
    // iterators. The difference is taken in 64 bits because two distant 32-bit years could
    // overflow it.
    if (least != yearOf.end() && static_cast<std::int64_t>(*most) - *least < std::int64_t{1}
                                                                                 << 16) {
        // Years lie close together: counted out by year, each year's items in place order.
        std::vector<std::uint32_t> start(static_cast<std::size_t>(*most - *least) + 2, 0);
        // Counts go one slot further on, so that the sums become starting positions. Places with
        // years 2001, 1999, 2001 count to 0, 2, 0, 1 and sum to 0, 2, 2, 3: 2001 starts at 0 and
        // 1999 at 2.
        for (const std::int32_t year : yearOf)
            ++start[static_cast<std::size_t>(*most - year) + 1];
        for (std::size_t y = 1; y < start.size(); ++y)
            start[y] += start[y - 1];
        // Each start moves on as it is used, so items of one year land side by side in place
        // order.
        for (std::size_t place = 0; place < byPlace.size(); ++place)
            byYear[start[static_cast<std::size_t>(*most - yearOf[place])]++] = byPlace[place];
    } else {
        std::vector<std::uint32_t> places(byPlace.size());
        for (std::size_t place = 0; place < places.size(); ++place)
            places[place] = static_cast<std::uint32_t>(place);
        // The sort must be stable: the places begin in ascending order, and that is what keeps
        // equal years in title order.
        std::stable_sort(places.begin(), places.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return yearOf[a] > yearOf[b]; });
        for (std::size_t at = 0; at < places.size(); ++at)
            byYear[at] = byPlace[places[at]];
    }
    yearPlaceOf.resize(segments.size());
    for (std::size_t s = 0; s < segments.size(); ++s)
        yearPlaceOf[s].resize(segments[s]->size());
    // The inverse of byYear, from an item to its place, for ranking an answer's own items.
    for (std::size_t at = 0; at < byYear.size(); ++at)
        yearPlaceOf[byYear[at] >> 16][byYear[at] & 0xFFFF] = static_cast<std::uint32_t>(at);
}

// Has three ways to the same page: reading it off the order when the answer is the whole shelf,
// walking the year order past the items in the answer, or ranking the answer's own items. The
// estimate below picks between the last two.
void CatalogueShelf::Body::takeNewest(const Part& part, std::size_t skip, std::size_t wanted,
                                      std::vector<std::pair<std::size_t, Rank>>& taken) const {
    const std::size_t total = countOf(part);
    // The last page may be short, and an empty answer ends at the next line, so total is above
    // zero in the division further down.
    const std::size_t end = std::min(total, skip + wanted);
    if (skip >= end) return;
    auto takeAt = [&](std::uint32_t item) {
        taken.emplace_back(item >> 16, static_cast<Rank>(item & 0xFFFF));
    };
    if (total == size) {
        // Every item: the page is read off the order.
        for (std::size_t at = skip; at < end; ++at)
            takeAt(byYear[at]);
        return;
    }
    // Walking the order to the page, from whichever end is nearer, takes about so many steps
    // for each of the answer's items passed, each a bit looked up; ranking the answer's own
    // items takes several steps for each of them.
    const bool fromTheEnd = total - skip < end;
    const std::size_t passed = fromTheEnd ? total - skip : end;
    // The answer's items are assumed to be spread evenly over the order. Passing 20 of 1,000 items
    // on a shelf of 1,000,000 is put at 20,000 steps, above the limit of 16,000, so the items are
    // ranked instead.
    const double walk =
        static_cast<double>(passed) * static_cast<double>(size) / static_cast<double>(total);
    if (walk <= 16.0 * static_cast<double>(total)) {
        // The answer's items as bits over the packed numbers of the order.
        constexpr std::size_t perSegment = SEGMENT_ITEMS / 64;
        // A packed number serves directly as the bit's position, so the words given to a segment
        // must match the 65536 / 64 = 1024 that the packing spans for each.
        std::vector<std::uint64_t> in(part.size() * perSegment, 0);
        for (std::size_t s = 0; s < part.size(); ++s)
            part[s].markIn(std::span<std::uint64_t>(in).subspan(s * perSegment, perSegment));
        const std::size_t count = byYear.size();
        auto itemAt = [&](std::size_t at) { return byYear[fromTheEnd ? count - 1 - at : at]; };
        auto held = [&](std::size_t at) {
            const std::uint32_t item = itemAt(at);
            return static_cast<std::size_t>((in[item / 64] >> (item % 64)) & 1);
        };
        // The answer's items to pass before the page, and those of the page.
        const std::size_t before = fromTheEnd ? total - end : skip;
        // Remembers where this page starts in taken, so the reversal below leaves earlier entries
        // alone.
        const std::size_t first = taken.size();
        // The items passed are counted a block at a time, without a branch for each.
        constexpr std::size_t block = 64;
        std::size_t at = 0;
        std::size_t seen = 0;
        while (at + block <= count) {
            std::size_t inBlock = 0;
            for (std::size_t i = at; i < at + block; ++i)
                inBlock += held(i);
            // A block is left for the loop below only if it holds the page's first item. With 50
            // to pass and 40 seen, a block of 10 is still skipped whole, one of 11 is not.
            if (seen + inBlock > before) break;
            seen += inBlock;
            at += block;
        }
        for (; at < count && seen < before + (end - skip); ++at) {
            if (held(at) == 0) continue;
            if (seen >= before) takeAt(itemAt(at));
            ++seen;
        }
        // The walk from the end met the page's items in reverse, so they are put back to latest
        // first.
        if (fromTheEnd) std::reverse(taken.begin() + static_cast<long>(first), taken.end());
        return;
    }
    std::vector<std::uint32_t> places;
    places.reserve(total);
    for (std::size_t s = 0; s < part.size(); ++s) {
        const std::vector<std::uint32_t>& yearPlaces = yearPlaceOf[s];
        part[s].forEach([&](Rank rank) { places.push_back(yearPlaces[rank]); });
    }
    const auto first = places.begin() + static_cast<long>(skip);
    // First the item at skip is put in its position with the smaller places before it, then only
    // the page's own slots are sorted. The rest of the answer stays unsorted.
    std::nth_element(places.begin(), first, places.end());
    std::partial_sort(first, places.begin() + static_cast<long>(end), places.end());
    for (std::size_t at = skip; at < end; ++at)
        takeAt(byYear[places[at]]);
}

// Can be called for one part after another as if they were one list, because skip and wanted carry
// over. With skip 30 and a first part of 20 items, nothing is taken and skip 10 is left for the
// next part.
void CatalogueShelf::Body::take(const Part& part, std::size_t& skip, std::size_t& wanted,
                                std::vector<std::pair<std::size_t, Rank>>& taken) const {
    const std::size_t total = countOf(part);
    if (skip >= total) {
        skip -= total;
        return;
    }
    // How many of the part's items of each segment come before a place of the shelf.
    auto before = [&](std::size_t s, std::uint64_t place) {
        const std::vector<std::uint32_t>& places = placeOf[s];
        const auto end = std::lower_bound(places.begin(), places.end(), place);
        return part[s].countBelow(static_cast<std::size_t>(end - places.begin()));
    };
    std::vector<std::size_t> cut(part.size(), 0);
    if (skip > 0) {
        // The first place with more than `skip` of the part's items before it and at it.
        std::uint64_t low = 0;
        std::uint64_t high = size;
        // Ends at the place of the item numbered skip, counting from 0. For items at places 2, 5
        // and 9 and skip 1, two lie at or before place 5 but one at or before place 4, so the
        // search ends at 5.
        while (low < high) {
            const std::uint64_t middle = (low + high) / 2;
            std::size_t count = 0;
            for (std::size_t s = 0; s < part.size(); ++s)
                count += before(s, middle + 1);
            if (count > skip) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        // Together the cuts add up to skip: each is the index of the first item to take from its
        // segment.
        for (std::size_t s = 0; s < part.size(); ++s)
            cut[s] = before(s, low);
    }
    // From there, the segments merged in the shelf's order.
    using Head = std::pair<std::uint32_t, std::size_t>;  // place, segment
    // Ordered by greater, so the smallest place is on top. No two items share a place, so the
    // segment never decides.
    std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
    for (std::size_t s = 0; s < part.size(); ++s) {
        if (cut[s] < part[s].count()) heads.push({placeOf[s][part[s].at(cut[s])], s});
    }
    while (wanted > 0 && !heads.empty()) {
        const std::size_t s = heads.top().second;
        heads.pop();
        taken.emplace_back(s, part[s].at(cut[s]));
        --wanted;
        if (++cut[s] < part[s].count()) heads.push({placeOf[s][part[s].at(cut[s])], s});
    }
    // The items to skip are used up, so a following part starts at its first item.
    skip = 0;
}

CatalogueShelf::CatalogueShelf(std::shared_ptr<const Body> body, Availability available)
    : body_(std::move(body)), available_(std::move(available)) {}

// Cuts the items, in the order given, into segments of segmentItems records and has them built on
// other threads while the next ones are gathered.
CatalogueShelf::CatalogueShelf(ItemKind kind, std::vector<CatalogueItem> items,
                               std::size_t segmentItems) {
    // At least 1 because it is divided by below, and at most SEGMENT_ITEMS so that a rank fits the
    // packed numbers.
    segmentItems = std::clamp<std::size_t>(segmentItems, 1, SEGMENT_ITEMS);
    const std::size_t fieldCount = fieldsOf(kind).size();
    std::vector<bool> available;
    available.reserve(items.size());
    SegmentBuilders builders;
    SegmentInput input(kind);
    std::vector<std::string_view> values;
    for (std::size_t i = 0; i < items.size(); ++i) {
        CatalogueItem& item = items[i];
        values.assign(item.values.begin(), item.values.end());
        // Brings the values to the number of fields of the kind: missing ones become empty,
        // surplus ones are dropped.
        values.resize(fieldCount);
        input.add(values, item.available, 0, std::move(item.shops));
        available.push_back(item.available);
        // The second condition sends off the last, perhaps partial, segment. Five items in
        // segments of 2 are sent at i = 1, 3 and 4, as segments 0, 1 and 2.
        if (input.size() == segmentItems || i + 1 == items.size()) {
            builders.build(i / segmentItems, std::move(input));
            input = SegmentInput(kind);
        }
    }
    Segments segments = builders.finish();
    // Must come before the next line, which moves the segments away.
    available_ = availabilityOf(segments, available, segmentItems);
    body_ = std::make_shared<const Body>(kind, std::move(segments), segmentItems);
}

CatalogueShelf::CatalogueShelf(ItemKind kind, Segments segments,
                               const std::vector<bool>& availableByRecord, std::size_t segmentItems)
    : available_(availabilityOf(segments, availableByRecord, segmentItems)) {
    // The availability was worked out in the initialiser list, while segments still held its
    // contents; only now may they be moved.
    body_ = std::make_shared<const Body>(kind, std::move(segments), segmentItems);
}

// Turns availability by record number into bits by rank, because the sets of a query are numbered
// by rank within the segment.
CatalogueShelf::Availability CatalogueShelf::availabilityOf(
    const Segments& segments, const std::vector<bool>& availableByRecord,
    std::size_t segmentItems) {
    Availability available;
    available.bits.resize(segments.size());
    available.counts.resize(segments.size(), 0);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const ShelfSegment& segment = *segments[s];
        std::vector<std::uint64_t>& bits = available.bits[s];
        bits.assign(wordsFor(segment.size()), 0);
        for (std::size_t record = 0; record < segment.size(); ++record) {
            // With 1,000 records a segment, record 7 of segment 2 is number 2007. This holds only
            // if each segment but the last is full. Records beyond the end of the list count as
            // not available.
            const std::size_t at = s * segmentItems + record;
            if (at < availableByRecord.size() && availableByRecord[at]) {
                const Rank rank = segment.rankOf(record);
                bits[rank / 64] |= std::uint64_t{1} << (rank % 64);
                ++available.counts[s];
            }
        }
    }
    return available;
}

ItemKind CatalogueShelf::kind() const {
    return body_->kind;
}

std::size_t CatalogueShelf::size() const {
    return body_->size;
}

const Segments& CatalogueShelf::segments() const {
    return body_->segments;
}

std::size_t CatalogueShelf::segmentItems() const {
    return body_->segmentItems;
}

const std::vector<std::string>& CatalogueShelf::choices(CatalogueChoice which) const {
    switch (which) {
        case CatalogueChoice::genres:
            return body_->genres;
        case CatalogueChoice::consoles:
            return body_->consoles;
        case CatalogueChoice::shops:
            break;
    }
    return body_->shops;
}

// This shelf stays as it is, and pages can still be read from it; the flags must follow the record
// numbering the segments were built with.
CatalogueShelf CatalogueShelf::withAvailability(const std::vector<bool>& availableByRecord) const {
    return CatalogueShelf(body_,
                          availabilityOf(body_->segments, availableByRecord, body_->segmentItems));
}

void CatalogueShelf::buildWords(const std::stop_token& stop) const {
    const Segments& segments = body_->segments;
    // A stop is noticed between segments: one already being worked on is finished, those not yet
    // begun are passed over.
    forEachSegment(segments.size(), [&](std::size_t s) {
        if (!stop.stop_requested()) segments[s]->buildWords();
    });
}

// Works segment by segment to an answer as sets, counts it for the page numbers, and reads only
// the items of the page itself.
CataloguePage CatalogueShelf::find(const CatalogueQuery& query) const {
    const Body& body = *body_;
    const std::vector<std::string> words = searchWords(query.words);
    std::vector<std::string> filters;
    // A genre or a year narrows only movies, a console only the other kind. Text that folds to
    // nothing sets no filter.
    if (body.kind == ItemKind::movie) {
        if (const std::string genre = foldedText(query.genre); !genre.empty()) {
            filters.push_back(filterKey('g', genre));
        }
        if (query.year) filters.push_back(filterKey('y', std::to_string(*query.year)));
    } else if (const std::string console = foldedText(query.console); !console.empty()) {
        filters.push_back(filterKey('c', console));
    }
    const std::string shop = foldedText(query.shop);
    if (!shop.empty()) filters.push_back(filterKey('s', shop));

    // Each segment's answer: what every word and filter keeps, and what is in.
    const std::size_t segmentCount = body.segments.size();
    std::vector<ItemSet> inNow(segmentCount);
    Part answer(segmentCount);
    for (std::size_t s = 0; s < segmentCount; ++s) {
        const ShelfSegment& segment = *body.segments[s];
        // With a shop named, being in means being in at that shop, so the segment's own set
        // replaces the shelf-wide bits. The same set later splits the order and marks the items
        // shown.
        inNow[s] = shop.empty() ? ItemSet::borrowedBits(available_.bits[s], available_.counts[s])
                                : segment.withFilter(filterKey('a', shop));
        std::vector<ItemSet> sets;
        sets.reserve(words.size() + filters.size());
        bool nothing = false;
        for (const std::string& word : words) {
            sets.push_back(segment.wordsBeginning(word));
            if (sets.back().empty()) nothing = true;
        }
        for (const std::string& filter : filters) {
            sets.push_back(segment.withFilter(filter));
            if (sets.back().empty()) nothing = true;
        }
        // One empty set empties the intersection, so the segment keeps the empty answer it began
        // with.
        if (nothing) continue;
        std::vector<const ItemSet*> all;
        all.reserve(sets.size() + 1);
        // The pointers stay good because sets does not grow any more.
        for (const ItemSet& set : sets)
            all.push_back(&set);
        if (query.availableOnly) all.push_back(&inNow[s]);
        answer[s] = ItemSet::common(std::move(all), segment.size());
    }

    CataloguePage page;
    page.total = static_cast<std::int64_t>(countOf(answer));
    // Rounded up, and never below 1: with 20 items a page, 41 items make 3 pages and none make 1
    // page without items.
    page.pages =
        std::max<std::int64_t>(1, (page.total + CATALOGUE_PAGE_SIZE - 1) / CATALOGUE_PAGE_SIZE);
    // A page past the last shows the last and one below 1 the first, which also keeps skip from
    // going negative.
    page.page = std::clamp<std::int64_t>(query.page, 1, page.pages);
    std::size_t skip = static_cast<std::size_t>((page.page - 1) * CATALOGUE_PAGE_SIZE);
    std::size_t wanted = CATALOGUE_PAGE_SIZE;
    std::vector<std::pair<std::size_t, Rank>> taken;
    taken.reserve(wanted);

    // Another kind has no year order, so a request for the newest falls through to the title order
    // for it.
    if (query.order == CatalogueOrder::newest && body.kind == ItemKind::movie) {
        body.takeNewest(answer, skip, wanted, taken);
    } else if (query.order == CatalogueOrder::availableFirst) {
        Part in(segmentCount);
        Part out(segmentCount);
        for (std::size_t s = 0; s < segmentCount; ++s) {
            const std::size_t items = body.segments[s]->size();
            in[s] = ItemSet::keepIf(answer[s], inNow[s], true, items);
            out[s] = ItemSet::keepIf(answer[s], inNow[s], false, items);
        }
        // The order of the two calls matters: the items that are in use up skip and wanted first,
        // and those that are out fill what is left of the page.
        body.take(in, skip, wanted, taken);
        body.take(out, skip, wanted, taken);
    } else {
        body.take(answer, skip, wanted, taken);
    }

    page.items.reserve(taken.size());
    for (const auto& [s, rank] : taken) {
        CatalogueItem& item = page.items.emplace_back(body.segments[s]->item(rank));
        item.available = inNow[s].holds(rank);
    }
    return page;
}

// Counts the processors this process may run on, which can be fewer than the machine has. If that
// cannot be read, the library's figure is used, which may be 0 and is then raised to 1.
std::size_t usableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return std::max(1, CPU_COUNT(&allowed));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// Segments built at once: each takes some tens of megabytes while it is built, so three at most
// keep a million movies' reading within its memory; fewer when fewer processors are there.
std::size_t builderThreads() {
    return std::clamp<std::size_t>(usableProcessors(), 1, 3);
}

}  // namespace

// Runs the task once for each index on several threads, the caller's among them, and returns when
// all have ended. The task must bear being run for different indexes at the same time.
void forEachSegment(std::size_t count, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto work = [&] {
        // The atomic counter hands each index to one thread. After a failure no further index is
        // begun, but tasks already running go on to their end.
        for (std::size_t s = next++; s < count && !failed; s = next++) {
            try {
                task(s);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                // Only the first failure is kept and thrown again to the caller.
                if (!failure) failure = std::current_exception();
                failed = true;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        // The calling thread counts as one, so helpers start from 1. A count of 0 starts none, and
        // the work ends at once.
        const std::size_t threads = std::min(builderThreads(), count);
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
    }
    // The helpers were joined at the end of the block above, so failure can be read without the
    // lock.
    if (failure) std::rethrow_exception(failure);
}

SegmentBuilders::SegmentBuilders() : threadCount_(builderThreads()) {}

// Also serves when the building is given up before finish: inputs still waiting are dropped, and
// the threads are woken to see that the end has come.
SegmentBuilders::~SegmentBuilders() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        waiting_.clear();
    }
    changed_.notify_all();
}

void SegmentBuilders::build(std::size_t index, SegmentInput input) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The slot exists before the input is queued, so a builder can store its segment by index
    // whichever is done first.
    if (built_.size() <= index) built_.resize(index + 1);
    // Each call starts one more thread up to the limit, so a shelf of one segment starts just one.
    if (threads_.size() < threadCount_) threads_.emplace_back([this] { work(); });
    // One input waits at most: the reading stays one segment ahead of the builders.
    changed_.wait(lock, [&] { return waiting_.empty(); });
    waiting_.emplace_back(index, std::move(input));
    changed_.notify_all();
}

void SegmentBuilders::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return ending_ || !waiting_.empty(); });
        // The end alone is not enough to leave: an input still queued is built first.
        if (ending_ && waiting_.empty()) return;
        auto [index, input] = std::move(waiting_.front());
        waiting_.pop_front();
        // Raised under the same lock that empties the queue. Otherwise finish could see nothing
        // waiting and nobody busy while this input is still to be built.
        ++busy_;
        changed_.notify_all();
        // The building runs without the lock, so other builders and the reading go on meanwhile.
        lock.unlock();
        std::shared_ptr<const ShelfSegment> segment;
        std::exception_ptr failure;
        try {
            segment = std::make_shared<const ShelfSegment>(input);
        } catch (...) {
            failure = std::current_exception();
        }
        // Frees the input's memory now, not when the next input arrives.
        input = SegmentInput();
        lock.lock();
        --busy_;
        // After a failure this stores a null segment, which no caller gets to see, as finish
        // throws before it hands the segments over.
        built_[index] = std::move(segment);
        if (failure && !failure_) failure_ = failure;
        changed_.notify_all();
    }
}

Segments SegmentBuilders::finish() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits for the queue to empty and for the builders to be done, as the last segments may
        // still be in work. To be called once, after the last build, since it ends the threads and
        // gives the segments away.
        changed_.wait(lock, [&] { return waiting_.empty() && busy_ == 0; });
        ending_ = true;
    }
    changed_.notify_all();
    threads_.clear();  // joins
    // Read without the lock, which is sound only because the threads have been joined.
    if (failure_) std::rethrow_exception(failure_);
    return std::move(built_);
}

}  // namespace merlanto
