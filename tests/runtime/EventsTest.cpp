// Event dispatch: phases, stop rules, priorities, owners, duplicates and the
// next-frame rule of the frame event.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/events/BroadcastRegistry.h"
#include "runtime/events/EventDispatcher.h"
#include "runtime/host/HeadlessHost.h"

namespace {

using rt::Event;
using rt::EventPhase;

// A dispatcher with a parent, standing in for a display object.
class Node : public rt::EventDispatcher {
public:
    // The parent is kept as a plain pointer and not owned, so a parent has to outlive the nodes
    // made with it.
    explicit Node(std::string name, Node* parent = nullptr) : name(std::move(name)), parent(parent) {}
    EventDispatcher* eventParent() const override { return parent; }
    std::string name;
    Node* parent;
};

// Derives from Lifetime so that it can be a listener's owner, either through the object-and-method
// form or wrapped in rt::Owner.
class Counter : public rt::Lifetime {
public:
    void onEvent(Event&) { ++count; }
    int count = 0;
};

// The declaration order matters: mid takes the address of root and leaf that of mid, and
// destruction runs the other way, so a child goes before the parent it points to.
struct Tree {
    Node root{"root"};
    Node mid{"mid", &root};
    Node leaf{"leaf", &mid};
    std::vector<std::string> log;
    // Logs the node's name, the kind of listener and the phase number read during the call, so
    // "mid:capture1" shows both who ran and when. The lambda keeps this and n by reference, so the
    // tree must stay in place while it listens.
    void listen(Node& n, bool capture, const std::string& type = "ping") {
        n.addEventListener(
            type,
            [this, &n, capture](Event& e) {
                log.push_back(n.name + (capture ? ":capture" : ":bubble") +
                              std::to_string(static_cast<int>(e.eventPhase())));
            },
            capture);
    }
};

TEST(Events, CaptureTargetBubbleOrder) {
    Tree t;
    // Both kinds of listener go on every node, so an entry missing from the log means the
    // dispatcher skipped it, not that nothing was registered.
    for (Node* n : {&t.root, &t.mid, &t.leaf}) {
        t.listen(*n, true);
        t.listen(*n, false);
    }
    t.leaf.dispatchEvent(Event("ping", true));
    // Capture listeners on the target itself are not called; the target phase is 2.
    EXPECT_EQ(t.log, (std::vector<std::string>{"root:capture1", "mid:capture1", "leaf:bubble2", "mid:bubble3",
                                               "root:bubble3"}));
    t.log.clear();
    // Without bubbling the ancestors' capture listeners still run; only the phase 3 entries
    // disappear.
    t.leaf.dispatchEvent(Event("ping", false));
    EXPECT_EQ(t.log, (std::vector<std::string>{"root:capture1", "mid:capture1", "leaf:bubble2"}));
    t.log.clear();
    // The event is made as a bubbling one, yet dispatchAtTarget visits neither root nor mid: only
    // the target's own phase 2 listener runs.
    t.leaf.dispatchAtTarget(Event("ping", true));
    EXPECT_EQ(t.log, (std::vector<std::string>{"leaf:bubble2"}));
}

TEST(Events, StopRules) {
    Tree t;
    std::vector<std::string> log;
    t.mid.addEventListener("ping", [&](Event& e) {
        log.push_back("mid1");
        e.stopPropagation();
    });
    // Sits on the same node as the listener that stops propagation, so it still runs; root, one
    // step further up, does not.
    t.mid.addEventListener("ping", [&](Event&) { log.push_back("mid2"); });
    t.root.addEventListener("ping", [&](Event&) { log.push_back("root"); });
    t.leaf.dispatchEvent(Event("ping", true));
    EXPECT_EQ(log, (std::vector<std::string>{"mid1", "mid2"}));

    log.clear();
    // Only mid is cleared. Root's listener from the first half stays and would log "root" if the
    // next event got that far.
    t.mid.removeAllListeners();
    t.mid.addEventListener(
        "ping",
        [&](Event& e) {
            log.push_back("cap");
            // Called in the capture phase, this cuts off cap2 on the same node as well as the
            // target, which has not been reached yet.
            e.stopImmediatePropagation();
        },
        true);
    t.mid.addEventListener(
        "ping", [&](Event&) { log.push_back("cap2"); }, true);
    t.leaf.addEventListener("ping", [&](Event&) { log.push_back("leaf"); });
    t.leaf.dispatchEvent(Event("ping", true));
    EXPECT_EQ(log, (std::vector<std::string>{"cap"}));
}

TEST(Events, TargetsAndPriorities) {
    Tree t;
    std::vector<std::string> log;
    t.mid.addEventListener("ping", [&](Event& e) {
        EXPECT_EQ(e.target(), &t.leaf);
        EXPECT_EQ(e.currentTarget(), &t.mid);
        log.push_back("low");
    });
    // Added second but runs first because of its priority of 5. The two listeners with the default
    // priority keep the order in which they were added.
    t.mid.addEventListener(
        "ping", [&](Event&) { log.push_back("high"); }, false, 5);
    t.mid.addEventListener("ping", [&](Event&) { log.push_back("low2"); });
    t.leaf.dispatchEvent(Event("ping", true));
    EXPECT_EQ(log, (std::vector<std::string>{"high", "low", "low2"}));
}

TEST(Events, DuplicatesRemovalAndOwners) {
    Node n("n");
    Counter c;
    auto a = n.addEventListener("ping", &c, &Counter::onEvent);
    // The same type, object and method count as one listener: the second call returns the existing
    // handle, one dispatch counts once, and a single removal leaves nothing behind.
    auto b = n.addEventListener("ping", &c, &Counter::onEvent);
    EXPECT_EQ(a, b);
    n.dispatchEvent(Event("ping"));
    EXPECT_EQ(c.count, 1);
    EXPECT_TRUE(n.removeEventListener("ping", &c, &Counter::onEvent));
    EXPECT_FALSE(n.hasEventListener("ping"));

    // Removal by (type, owner) and by handle.
    int calls = 0;
    // Two lambdas are not recognised as duplicates even with the same owner, so both are stored
    // and removal by owner returns 2.
    n.addEventListener("ping", rt::Owner(c), [&](Event&) { ++calls; });
    n.addEventListener("ping", rt::Owner(c), [&](Event&) { ++calls; });
    // Has no owner, so removal by owner leaves it in place and its handle is still valid for one
    // removal; the second attempt returns false.
    auto h = n.addEventListener("ping", [&](Event&) { calls += 10; });
    EXPECT_EQ(n.removeEventListener("ping", rt::Owner(c)), 2u);
    EXPECT_TRUE(n.removeEventListener(h));
    EXPECT_FALSE(n.removeEventListener(h));
    n.dispatchEvent(Event("ping"));
    EXPECT_EQ(calls, 0);

    // A listener whose owner is gone is never called.
    auto gone = std::make_unique<Counter>();
    Counter* raw = gone.get();
    // The lambda uses a raw pointer that dangles once gone is reset, so the dispatcher has to
    // check the owner before it calls the listener.
    n.addEventListener("ping", rt::Owner(*gone), [&calls, raw](Event&) {
        ++raw->count;
        ++calls;
    });
    gone.reset();
    n.dispatchEvent(Event("ping"));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(n.hasEventListener("ping"));

    // Any shared_ptr can serve as owner. The listener does not keep it alive: resetting this one
    // reference is enough to silence the listener.
    auto shared = std::make_shared<int>(0);
    n.addEventListener("ping", rt::Owner(shared), [&calls](Event&) { ++calls; });
    shared.reset();
    n.dispatchEvent(Event("ping"));
    EXPECT_EQ(calls, 0);
}

TEST(Events, RemovedDuringDispatchIsSkippedAndDestroyedTargetIsSafe) {
    Node n("n");
    int second = 0;
    // Captured by reference because the first listener is added before the second one's handle
    // exists; it is filled in before the dispatch.
    rt::ListenerId h2 = 0;
    n.addEventListener("ping", [&](Event&) { n.removeEventListener(h2); });
    h2 = n.addEventListener("ping", [&](Event&) { ++second; });
    n.dispatchEvent(Event("ping"));
    EXPECT_EQ(second, 0);

    auto owned = std::make_unique<Node>("owned");
    int after = 0;
    // Destroys the dispatcher, and with it this running lambda, in the middle of its own dispatch.
    // The dispatch must then end without touching the node's listener list, so the second listener
    // is not reached.
    owned->addEventListener("ping", [&](Event&) { owned.reset(); });
    owned->addEventListener("ping", [&](Event&) { ++after; });
    owned->dispatchEvent(Event("ping"));
    EXPECT_FALSE(owned);
    EXPECT_EQ(after, 0);
}

TEST(Events, EnterFrameReachesEveryListenerRegisteredBeforeTheFrame) {
    rt::HeadlessHost host;
    auto& reg = host.broadcasts();
    Node a("a"), b("b");
    std::vector<std::string> log;
    // Adds one more listener to b on each run. In frame 2 the one from frame 1 logs "b" once,
    // while the one added in frame 2 is still waiting, hence "a", "b" and not two b's.
    a.addEventListener(Event::ENTER_FRAME, [&](Event& e) {
        EXPECT_EQ(e.target(), &a);
        log.push_back("a");
        // Added during the frame: first runs on the next frame.
        b.addEventListener(Event::ENTER_FRAME, [&](Event&) { log.push_back("b"); });
    });
    host.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    log.clear();
    host.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    a.removeAllListeners();
    b.removeAllListeners();
    EXPECT_EQ(reg.size(), 0u);
    {
        // Goes out of scope while still registered; its destructor has to take it off the frame
        // event, or the next step would reach a dead node.
        Node c("c");
        c.addEventListener(Event::ENTER_FRAME, [&](Event&) { log.push_back("c"); });
        EXPECT_TRUE(c.hasEventListener(Event::ENTER_FRAME));
    }
    log.clear();
    host.step(1);
    EXPECT_TRUE(log.empty());
}

}  // namespace
