// A shelf of the customers' catalogue: the movies or the games as they may be shown outside the
// counter, searched by the words they hold, in the catalogue's order (by title, whatever the case
// and the accents). A shelf is a row of segments of consecutive records (catalogue_segment.h),
// each sorted and indexed on its own, and the place of each item in the whole shelf's order. It is
// never changed once built, so any number of threads may search it at once. What a rental or a
// return changes (an item's availability) is kept apart from the segments, and a change of some
// records builds again only their segments: the shelf after shares all the others.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "reading/catalogue_segment.h"
#include "reading/catalogue_source.h"

namespace merlanto {

using Segments = std::vector<std::shared_ptr<const ShelfSegment>>;

class CatalogueShelf {
  public:
    // The items in the order they were recorded (a file's, a database's): equal titles keep it.
    // `segmentItems` (at most SEGMENT_ITEMS) is how many records a segment holds.
    explicit CatalogueShelf(ItemKind kind, std::vector<CatalogueItem> items = {},
                            std::size_t segmentItems = SEGMENT_ITEMS);
    // Segments built already, each of segmentItems records but the last; the availability of
    // every record, in the recorded order.
    CatalogueShelf(ItemKind kind, Segments segments, const std::vector<bool>& availableByRecord,
                   std::size_t segmentItems = SEGMENT_ITEMS);

    ItemKind kind() const;
    std::size_t size() const;
    CataloguePage find(const CatalogueQuery& query) const;
    // genres: the most common ones (at most 100); consoles: the most common ones (at most 100);
    // shops: every shop of the items. Each in order, as its first item writes it.
    const std::vector<std::string>& choices(CatalogueChoice which) const;

    const Segments& segments() const;
    std::size_t segmentItems() const;
    // This shelf with another availability of its records; all else is shared with this one.
    CatalogueShelf withAvailability(const std::vector<bool>& availableByRecord) const;
    // Builds the index of the words of each segment that has none yet, on the builders' threads;
    // stops early when asked to.
    void buildWords(const std::stop_token& stop = {}) const;

  private:
    struct Body;
    // Bits in each segment's rank order, and how many are set.
    struct Availability {
        std::vector<std::vector<std::uint64_t>> bits;
        std::vector<std::size_t> counts;
    };
    CatalogueShelf(std::shared_ptr<const Body> body, Availability available);
    static Availability availabilityOf(const Segments& segments,
                                       const std::vector<bool>& availableByRecord,
                                       std::size_t segmentItems);

    std::shared_ptr<const Body> body_;
    Availability available_;
};

// The processors this process may run on (fewer than the machine's when it is pinned to some).
std::size_t usableProcessors();

// Calls task(s) for each s from 0 to count - 1, on as many threads as builders may use (this one
// among them), each task on one of them. The first failure of a task is thrown here once every
// task begun has ended; no task begins after it.
void forEachSegment(std::size_t count, const std::function<void(std::size_t)>& task);

// Builds segments on a few threads of their own, while the records of the next ones are still
// being read. At most a few inputs wait at a time, so the memory they take stays bounded.
class SegmentBuilders {
  public:
    SegmentBuilders();
    ~SegmentBuilders();
    SegmentBuilders(const SegmentBuilders&) = delete;
    SegmentBuilders& operator=(const SegmentBuilders&) = delete;

    // The segment at `index` of the shelf; waits while too many inputs wait.
    void build(std::size_t index, SegmentInput input);
    // Every segment asked for, by index (those never asked for are null); a failure of a build
    // is thrown here.
    Segments finish();

  private:
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::size_t, SegmentInput>> waiting_;
    std::size_t busy_ = 0;
    Segments built_;
    std::exception_ptr failure_;
    bool ending_ = false;
    std::size_t threadCount_;
    std::vector<std::jthread> threads_;
};

// The shelf as "nuevas.mto" (movies) or "juegos.mto" (games) holds it now. Given the shelf read
// before, only the segments whose records show otherwise are built again, and when only rentals
// and returns changed the file, the new shelf shares everything but the availability with it. A
// file that cannot be read is the I/O-error stop (RuntimeError). `segmentItems` as for the shelf;
// `words`: when the segments built index their words.
CatalogueShelf readShelf(ItemKind kind, const CatalogueShelf* before = nullptr,
                         std::size_t segmentItems = SEGMENT_ITEMS,
                         WordIndex words = WordIndex::now);

}  // namespace merlanto
