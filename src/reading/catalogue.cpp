#include "reading/catalogue.h"

#include <sched.h>

#include <algorithm>
#include <limits>
#include <queue>
#include <unordered_map>
#include <utility>

#include "reading/search_words.h"

namespace merlanto {

namespace {

constexpr std::size_t mostChoicesOffered = 100;

// A segment's place and an item's rank in it, packed.
std::uint32_t packed(std::size_t segment, Rank rank) {
    return static_cast<std::uint32_t>(segment << 16 | rank);
}

// The values of one list over every segment: counts added up, each shown as the first segment
// writes it; the `most` most common (all when 0), in folded order.
std::vector<std::string> mergedChoices(const Segments& segments, CatalogueChoice which,
                                       std::size_t most) {
    std::unordered_map<std::string, std::size_t> at;
    std::vector<ChoiceCount> merged;
    for (const std::shared_ptr<const ShelfSegment>& segment : segments) {
        for (const ChoiceCount& choice : segment->choices(which)) {
            const auto [found, added] = at.try_emplace(choice.folded, merged.size());
            if (added) merged.push_back({choice.folded, choice.shown, 0});
            merged[found->second].count += choice.count;
        }
    }
    if (most > 0 && merged.size() > most) {
        std::sort(merged.begin(), merged.end(), [](const ChoiceCount& a, const ChoiceCount& b) {
            if (a.count != b.count) return a.count > b.count;
            return a.folded < b.folded;
        });
        merged.resize(most);
    }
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

struct CatalogueShelf::Body {
    ItemKind kind = ItemKind::movie;
    std::size_t segmentItems = SEGMENT_ITEMS;
    Segments segments;
    std::size_t size = 0;
    // Each item's place in the whole shelf's order, by segment and rank.
    std::vector<std::vector<std::uint32_t>> placeOf;
    std::vector<std::string> genres;
    std::vector<std::string> consoles;
    std::vector<std::string> shops;

    Body(ItemKind itemKind, Segments built, std::size_t itemsPerSegment);

    // Takes up to `wanted` items of the part in the shelf's order, after skipping `skip`.
    void take(const Part& part, std::size_t& skip, std::size_t& wanted,
              std::vector<std::pair<std::size_t, Rank>>& taken) const;
};

CatalogueShelf::Body::Body(ItemKind itemKind, Segments built, std::size_t itemsPerSegment)
    : kind(itemKind), segmentItems(itemsPerSegment), segments(std::move(built)) {
    // The segments' own orders merged into the shelf's: by folded title, equal titles as they
    // were recorded (a lower segment holds earlier records).
    placeOf.resize(segments.size());
    for (std::size_t s = 0; s < segments.size(); ++s) {
        placeOf[s].resize(segments[s]->size());
        size += segments[s]->size();
    }
    // Each segment's next title, folded as it comes up.
    struct Head {
        std::string title;
        std::size_t segment;
        std::size_t rank;
    };
    auto later = [](const Head& a, const Head& b) {
        if (a.title != b.title) return a.title > b.title;
        return a.segment > b.segment;
    };
    std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        if (segments[s]->size() > 0) heads.push({segments[s]->foldedTitle(0), s, 0});
    }
    std::uint32_t place = 0;
    while (!heads.empty()) {
        Head head = heads.top();
        heads.pop();
        placeOf[head.segment][head.rank] = place++;
        if (++head.rank < segments[head.segment]->size()) {
            head.title = segments[head.segment]->foldedTitle(static_cast<Rank>(head.rank));
            heads.push(std::move(head));
        }
    }
    if (kind == ItemKind::movie) {
        genres = mergedChoices(segments, CatalogueChoice::genres, mostChoicesOffered);
    } else {
        consoles = mergedChoices(segments, CatalogueChoice::consoles, mostChoicesOffered);
    }
    shops = mergedChoices(segments, CatalogueChoice::shops, 0);
}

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
        for (std::size_t s = 0; s < part.size(); ++s)
            cut[s] = before(s, low);
    }
    // From there, the segments merged in the shelf's order.
    using Head = std::pair<std::uint32_t, std::size_t>;  // place, segment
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
    skip = 0;
}

CatalogueShelf::CatalogueShelf(std::shared_ptr<const Body> body, Availability available)
    : body_(std::move(body)), available_(std::move(available)) {}

CatalogueShelf::CatalogueShelf(ItemKind kind, std::vector<CatalogueItem> items,
                               std::size_t segmentItems) {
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
        values.resize(fieldCount);
        input.add(values, item.available, 0, std::move(item.shops));
        available.push_back(item.available);
        if (input.size() == segmentItems || i + 1 == items.size()) {
            builders.build(i / segmentItems, std::move(input));
            input = SegmentInput(kind);
        }
    }
    Segments segments = builders.finish();
    available_ = availabilityOf(segments, available, segmentItems);
    body_ = std::make_shared<const Body>(kind, std::move(segments), segmentItems);
}

CatalogueShelf::CatalogueShelf(ItemKind kind, Segments segments,
                               const std::vector<bool>& availableByRecord, std::size_t segmentItems)
    : available_(availabilityOf(segments, availableByRecord, segmentItems)) {
    body_ = std::make_shared<const Body>(kind, std::move(segments), segmentItems);
}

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

CatalogueShelf CatalogueShelf::withAvailability(const std::vector<bool>& availableByRecord) const {
    return CatalogueShelf(body_,
                          availabilityOf(body_->segments, availableByRecord, body_->segmentItems));
}

CataloguePage CatalogueShelf::find(const CatalogueQuery& query) const {
    const Body& body = *body_;
    const std::vector<std::string> words = searchWords(query.words);
    std::vector<std::string> filters;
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
        if (nothing) continue;
        std::vector<const ItemSet*> all;
        all.reserve(sets.size() + 1);
        for (const ItemSet& set : sets)
            all.push_back(&set);
        if (query.availableOnly) all.push_back(&inNow[s]);
        answer[s] = ItemSet::common(std::move(all), segment.size());
    }

    CataloguePage page;
    page.total = static_cast<std::int64_t>(countOf(answer));
    page.pages =
        std::max<std::int64_t>(1, (page.total + CATALOGUE_PAGE_SIZE - 1) / CATALOGUE_PAGE_SIZE);
    page.page = std::clamp<std::int64_t>(query.page, 1, page.pages);
    std::size_t skip = static_cast<std::size_t>((page.page - 1) * CATALOGUE_PAGE_SIZE);
    std::size_t wanted = CATALOGUE_PAGE_SIZE;
    std::vector<std::pair<std::size_t, Rank>> taken;
    taken.reserve(wanted);

    if (query.order == CatalogueOrder::newest && body.kind == ItemKind::movie) {
        // The latest year first, then the shelf's order: the answer's items ranked whole.
        struct Ranked {
            std::int64_t year;
            std::uint32_t place;
            std::uint32_t item;
        };
        std::vector<Ranked> ranked;
        ranked.reserve(countOf(answer));
        for (std::size_t s = 0; s < segmentCount; ++s) {
            for (std::size_t i = 0; i < answer[s].count(); ++i) {
                const Rank rank = answer[s].at(i);
                ranked.push_back({-static_cast<std::int64_t>(body.segments[s]->year(rank)),
                                  body.placeOf[s][rank], packed(s, rank)});
            }
        }
        auto earlier = [](const Ranked& a, const Ranked& b) {
            return a.year != b.year ? a.year < b.year : a.place < b.place;
        };
        const std::size_t end = std::min(ranked.size(), skip + wanted);
        if (skip < end) {
            std::nth_element(ranked.begin(), ranked.begin() + static_cast<long>(skip), ranked.end(),
                             earlier);
            std::partial_sort(ranked.begin() + static_cast<long>(skip),
                              ranked.begin() + static_cast<long>(end), ranked.end(), earlier);
            for (std::size_t i = skip; i < end; ++i)
                taken.emplace_back(ranked[i].item >> 16,
                                   static_cast<Rank>(ranked[i].item & 0xFFFF));
        }
    } else if (query.order == CatalogueOrder::availableFirst) {
        Part in(segmentCount);
        Part out(segmentCount);
        for (std::size_t s = 0; s < segmentCount; ++s) {
            const std::size_t items = body.segments[s]->size();
            in[s] = ItemSet::keepIf(answer[s], inNow[s], true, items);
            out[s] = ItemSet::keepIf(answer[s], inNow[s], false, items);
        }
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

std::size_t usableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return std::max(1, CPU_COUNT(&allowed));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

SegmentBuilders::SegmentBuilders()
    : threadCount_(std::clamp<std::size_t>(usableProcessors(), 1, 3)) {}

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
    if (built_.size() <= index) built_.resize(index + 1);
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
        if (ending_ && waiting_.empty()) return;
        auto [index, input] = std::move(waiting_.front());
        waiting_.pop_front();
        ++busy_;
        changed_.notify_all();
        lock.unlock();
        std::shared_ptr<const ShelfSegment> segment;
        std::exception_ptr failure;
        try {
            segment = std::make_shared<const ShelfSegment>(input);
        } catch (...) {
            failure = std::current_exception();
        }
        input = SegmentInput();
        lock.lock();
        --busy_;
        built_[index] = std::move(segment);
        if (failure && !failure_) failure_ = failure;
        changed_.notify_all();
    }
}

Segments SegmentBuilders::finish() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return waiting_.empty() && busy_ == 0; });
        ending_ = true;
    }
    changed_.notify_all();
    threads_.clear();  // joins
    if (failure_) std::rethrow_exception(failure_);
    return std::move(built_);
}

}  // namespace merlanto
