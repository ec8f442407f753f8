#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Deposit/Journal/PendingOrderJournal.h"
#include "Deposit/Journal/ServiceAnswer.h"
#include "Deposit/WebCheckout/WebCheckoutParams.h"
#include "Net/Api/Commodity.h"

// Where one order stands. The journal keeps it as its state string.
enum class PurchaseState {
    Created,           // written, nothing sent yet
    Launched,          // its first request (create or launch) is with the service
    LaunchUnanswered,  // that request never got an answer; the service may hold the order
    Checkout,          // the service named the order; the payer is paying
    Confirming,        // its outcome has been asked for and is not known yet
    Credited,
    Failed,
    Cancelled,
};

const char* WireName(PurchaseState state);
PurchaseState StateFromWire(const std::string& state);

// What a card launch carries. Handed to the launch and dropped with it: never journalled.
struct CardDetails {
    std::string number, cvc, month, year, firstName, lastName, email, callbackUrl;
};

// What the owner tells the panels and the player about an order.
struct PurchaseNews {
    enum class Kind {
        Checkout,    // the page is ready to show (Purchase::CheckoutPage)
        Browser,     // the page is to open in the system browser
        Confirming,  // a confirmation of the player's has left
        Pending,     // answered, but the outcome is not known yet
        Credited,
        Failed,
        Cancelled,
        Unanswered,  // the launch got no answer: the player has the order's reference
    };
    Kind kind;
    std::string text;  // what the player reads; empty when nothing is said
};

// The one owner of one order: it holds the order's record and state, writes the journal before
// each request of the order leaves, sends the order's launch and confirmations, reads every
// answer one way, and tells the panels and the player what happened. Panels only show.
class Purchase : public std::enable_shared_from_this<Purchase> {
  public:
    explicit Purchase(PendingOrder record);

    const PendingOrder& Record() const { return record_; }
    const std::string& Ref() const { return record_.ref; }
    PurchaseState State() const { return state_; }
    bool IsFinal() const;
    // The payer may have paid, or may still: a second Confirm for the pack reuses the order.
    bool OutcomeUnknown() const;
    const WebCheckoutParams& CheckoutPage() const { return page_; }
    bool InBrowser() const { return inBrowser_; }
    // A request of this order is out, or its page is open in the game and will confirm it when
    // it ends or closes: the journal then leaves it to that.
    bool Busy() const { return launching_ || playerAsking_ || quietAsking_ || pageOpen_; }
    // The checkout shows the order's page, or stopped showing it.
    void SetPageOpen(bool open) { pageOpen_ = open; }

    // The first request: the game backend's create, or the pay center's launch (a card's when
    // card details are given). Journalled before it leaves.
    void Launch(const CardDetails* card = nullptr);
    // The player's confirmation: the end of the checkout, its close (pay status 0), a return
    // from the browser. It goes before any quiet question waiting for the same path.
    void Confirm(int payStatus, const std::string& endUrl, const std::string& urlParams,
                 const std::string& waitName = "");
    // The journal's quiet question (no overlay), answered through the reply.
    void Ask(PendingOrderJournal::Reply reply);
    // Back in the foreground: a page left for the browser is asked about now.
    void OnFocus();

  private:
    // The named transitions; each is written to the journal.
    void ToLaunched();
    void ToUnanswered();
    void ToCheckout(const std::string& orderId, const std::string& orderNo);
    void ToConfirming(const std::string& endUrl);
    void ToCredited();
    void ToFailed(const std::string& reason);
    void ToCancelled();
    void Store();

    void LaunchOnGameBackend();
    void OnCreated(const Response& response);
    void LaunchOnPayCenter(const CardDetails* card);
    void OnLaunched(const std::string& text);
    void OnCardLaunched(const std::string& text);
    void GoOnByCardStep();
    void OnLaunchUnanswered();
    void LaunchRefused(const std::string& reason);
    void SendConfirmation(int payStatus, const std::string& endUrl, const std::string& urlParams,
                          const std::string& waitName, bool first,
                          std::function<void(const ServiceAnswer&)> done);
    void Apply(const ServiceAnswer& answer, bool byPlayer);
    void Tell(PurchaseNews::Kind kind, const std::string& text = "");
    std::weak_ptr<Purchase> Weak() { return weak_from_this(); }

    PendingOrder record_;
    PurchaseState state_;
    WebCheckoutParams page_;
    std::string launchReason_;  // the service's words when it refused the launch
    bool inBrowser_ = false;
    bool launching_ = false;
    bool playerAsking_ = false;
    bool quietAsking_ = false;
    bool pageOpen_ = false;
};

namespace engine {
class Engine;
}

// The owners of one engine's run, and the gate every request of an order passes: a request
// waits until its path is free, since the transports drop a request on a path in flight without
// a word. Per engine, so a relaunch starts with no owner, listener or waiting request.
class Purchases {
  public:
    using Listener = std::function<void(const Purchase&, const PurchaseNews&)>;

    explicit Purchases(engine::Engine&) {}
    // The current engine's.
    static Purchases& Instance();

    // A new order of the pack on the channel and path, or, on the pay center, the order of the
    // same pack and channel whose outcome is still unknown (the same app_order_id, so one
    // intent is never charged twice).
    std::shared_ptr<Purchase> Begin(const Commodity& pack, const std::string& channel,
                                    const std::string& path);
    // The owner of the order that any of its references names, from the journal if need be.
    std::shared_ptr<Purchase> Of(const std::string& reference);
    // An owner for an order known only by what a checkout was opened with (a page shown
    // without a launch of this run); it is journalled with its first move.
    std::shared_ptr<Purchase> Adopt(PendingOrder record);
    bool Busy(const std::string& ref) const;
    // The newest order whose launch was never answered, for the support mail; empty if none.
    static std::string UnansweredRef();

    void Listen(Listener listener) { listeners_.push_back(std::move(listener)); }
    void Tell(const Purchase& purchase, const PurchaseNews& news);

    // A request of an order for the path; sent once the path is free (at once if it is), in
    // arrival order except that `first` ones go ahead. `unsendable` runs when no transport
    // exists to carry it.
    void Send(const std::string& path, bool payCenter, bool first, std::function<void()> send,
              std::function<void()> unsendable);
    // Sends what waits for a path that is free; call it every frame.
    void Tick();
    void OnFocus();

  private:
    struct Waiting {
        std::string path;
        bool payCenter = false;
        std::function<void()> send;
        std::function<void()> unsendable;
    };
    std::deque<Waiting> waiting_;
    std::unordered_map<std::string, std::shared_ptr<Purchase>> owners_;  // by ref
    std::vector<Listener> listeners_;
};
