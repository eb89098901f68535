/*
 * Exercises a queue of JSON records kept on disk: order, numbering, batch limits, acknowledgement,
 * the size cap and recovery. Push numbers a record, Peek returns the oldest ones as text without
 * removing them, and Acknowledge discards those up to a given number. A restart is played by
 * opening a second queue on the same folder, so whatever that one returns was read from the file.
 */
#include "platform/AnalyticsQueue.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace orvia {
namespace {

nlohmann::ordered_json Event(const std::string& name) { return {{"kind", "event"}, {"name", name}}; }

std::vector<std::string> Names(const AnalyticsQueue::Batch& batch) {
    std::vector<std::string> names;
    for (const std::string& record : batch.records) {
        names.push_back(nlohmann::json::parse(record)["name"].get<std::string>());
    }
    return names;
}

class AnalyticsQueueTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    std::filesystem::path queueFolder = folder / "AnalyticsQueue";
};

TEST_F(AnalyticsQueueTest, RecordsOutliveTheQueueInOrderUntilAcknowledged) {
    std::string client;
    {
        AnalyticsQueue queue(queueFolder);
        client = queue.ClientId();
        EXPECT_EQ(queue.Push(Event("a")), 1u);
        EXPECT_EQ(queue.Push(Event("b")), 2u);
        EXPECT_EQ(queue.Push(Event("c")), 3u);
        // Covers number 1 alone, so b and c are still owed to the next run.
        queue.Acknowledge(1);
        // No orderly close: what a killed game leaves is what Push already wrote.
    }
    AnalyticsQueue again(queueFolder);
    EXPECT_EQ(again.ClientId(), client) << "the installation keeps its id";
    // Both limits, 10 records and 1 << 20 = 1048576 bytes, are far above what is stored, so the
    // batch is everything pending.
    const AnalyticsQueue::Batch batch = again.Peek(10, 1 << 20);
    EXPECT_EQ(Names(batch), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(batch.lastSequence, 3u);
    EXPECT_EQ(again.Push(Event("d")), 4u) << "numbers go on from the last run";
    // Event() sets no seq; the queue adds it to the stored record, and b was the second push.
    EXPECT_EQ(nlohmann::json::parse(batch.records[0])["seq"], 2);
}

TEST_F(AnalyticsQueueTest, ATornLastLineCostsOnlyItsOwnEvent) {
    {
        AnalyticsQueue queue(queueFolder);
        queue.Push(Event("a"));
    }
    // Appends a record cut off in the middle, without a line end. The stream is a temporary, so it
    // is flushed and closed before the next queue opens the file.
    std::ofstream(queueFolder / AnalyticsQueue::QueueFileName, std::ios::app) << R"({"seq":2,"kind":"ev)";
    LogCapture log;
    {
        AnalyticsQueue queue(queueFolder);
        EXPECT_TRUE(log.Contains("Skipped 1 unreadable line"));
        // Pushed after the torn text. The third opening finds c only if it did not end up glued to
        // that remainder.
        queue.Push(Event("c"));
    }
    AnalyticsQueue queue(queueFolder);
    EXPECT_EQ(Names(queue.Peek(10, 1 << 20)), (std::vector<std::string>{"a", "c"}));
}

TEST_F(AnalyticsQueueTest, BatchesStopAtTheirCountOrSizeButTakeAtLeastOneRecord) {
    AnalyticsQueue queue(queueFolder);
    for (const char* name : {"a", "b", "c", "d"}) {
        queue.Push(Event(name));
    }
    EXPECT_EQ(Names(queue.Peek(3, 1 << 20)), (std::vector<std::string>{"a", "b", "c"}));
    // One byte is less than any record takes, yet one must come back; otherwise a record larger
    // than the limit would block the queue for good.
    EXPECT_EQ(Names(queue.Peek(10, 1)), (std::vector<std::string>{"a"}));
    queue.Acknowledge(3);
    EXPECT_EQ(Names(queue.Peek(10, 1 << 20)), (std::vector<std::string>{"d"}));
    queue.Acknowledge(2);
    EXPECT_EQ(queue.PendingCount(), 1u) << "an older acknowledgement changes nothing";
}

TEST_F(AnalyticsQueueTest, PastItsCapTheOldestAreDroppedForGoodAndLogged) {
    LogCapture log;
    {
        AnalyticsQueue queue(queueFolder, 1000);
        // Each record is at least 32 bytes of JSON, so 40 of them need 1280 or more and must
        // overrun the cap of 1000.
        for (int i = 0; i < 40; ++i) {
            queue.Push(Event("event" + std::to_string(i)));
        }
        EXPECT_LE(queue.PendingBytes(), 1000u);
        EXPECT_GT(queue.DroppedCount(), 0u);
        EXPECT_TRUE(log.Contains("dropped the oldest"));
    }
    AnalyticsQueue again(queueFolder, 1000);
    const std::vector<std::string> names = Names(again.Peek(100, 1 << 20));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "event39") << "the newest stay";
    EXPECT_NE(names.front(), "event0") << "the dropped ones do not come back";
}

TEST_F(AnalyticsQueueTest, TheFileIsRewrittenOnceMostOfItIsAcknowledged) {
    AnalyticsQueue queue(queueFolder);
    const std::string padding(1000, 'x');
    for (int i = 0; i < 400; ++i) {
        queue.Push({{"kind", "event"}, {"name", "e" + std::to_string(i)}, {"pad", padding}});
    }
    queue.Acknowledge(399);
    // 399 of 400 records are done with. The one left carries 1000 bytes of padding, so a limit of
    // 4000 has room for it but not for four such records.
    EXPECT_LT(std::filesystem::file_size(queueFolder / AnalyticsQueue::QueueFileName), 4000u);
    queue.Push(Event("after"));
    // Opened while the first queue is still alive, so the push after the rewrite must already be
    // in the new file.
    AnalyticsQueue again(queueFolder);
    EXPECT_EQ(Names(again.Peek(10, 1 << 20)), (std::vector<std::string>{"e399", "after"}));
}

}  // namespace
}  // namespace orvia
