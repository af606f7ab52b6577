// The squad, job, card, shop and shirt calls, the leaderboards and the profile.
#include <algorithm>
#include <stdexcept>

#include "app/Global.h"
#include "online/Login.h"
#include "online/Online.h"
#include "online/Online_Char.h"
#include "online/Online_Good.h"
#include "online/Online_User.h"
#include "runtime/value/Numbers.h"

using backend::Json;
using backend::JsonPtr;

namespace {

// The platform's "<" on stored values: numbers numerically, texts by character codes, and
// no order between a number and a text or with a missing value.
bool lessThan(const Json* a, const Json* b) {
    // A missing value is neither smaller nor larger than another, so both directions answer false
    // and a sort takes the two as equal on that key.
    if (!a || !b) return false;
    // Integers and decimals are compared as doubles, so 9 comes before 10. The same values stored
    // as texts go the other way on the next line: "10" comes before "9", because '1' is below '9'.
    if (a->is_number() && b->is_number()) return a->get<double>() < b->get<double>();
    if (a->is_string() && b->is_string()) return a->get_ref<const std::string&>() < b->get_ref<const std::string&>();
    return false;
}

// A missing key becomes NaN rather than 0. Comparisons with NaN are false, so sortGoodsForShop
// moves on to its next criterion, and getRegCard can tell "not sent" from a real zero.
double numberAt(const Json& o, const char* key) {
    const Json* v = backend::BackendData::memberOf(o, key);
    return v ? backend::BackendData::numberOf(*v) : rt::NaN;
}

}  // namespace

// ---- squad and jobs ---------------------------------------------------------------------------

void Online::reloadAfter(const backend::LogEventResponse& response, const OnlineCallback<void(bool)>& callback) {
    // A refused action changes nothing the player asked for, but the account is reloaded
    // all the same, so the screens show what the backend holds.
    bool accepted = !response.HasErrors();
    // The log is written before the reload starts, so the reason for the refusal is kept even when
    // the reload fails as well.
    if (!accepted) Global::addLogTrace("Online refused:" + jsonText(response.getAttribute("error")));
    // Both parts must hold for the caller to hear true: an accepted action whose reload fails
    // reports false, because the account in memory may still be the old one. The session owns this
    // inner callback, so a load that ends after the session is gone calls nobody.
    loadUserDetails(OnlineCallback<void(bool)>(rt::Owner(this),
                                               [accepted, callback](bool loaded) { callback(accepted && loaded); }));
}

// The text parameter has no name because the request doesn't use it: the list is requested whole,
// whatever text the caller gives.
void Online::getCharsAvailable(OnlineCallback<void(const JsonPtr&, const std::vector<Online_Good>&)> callback,
                               const std::string&) {
    vVirtualGoodsCallback = callback;
    sendEvent(event("Char_GetList"), [callback](const backend::LogEventResponse& r) {
        JsonPtr data = r.getScriptData();
        // The callback is reached only with an object of script data; for any other answer the
        // handler stops here and the caller hears nothing. An object without "chars" still goes
        // through, with an empty list.
        if (!backend::BackendData::present(data) || !data->is_object()) return;
        std::vector<Online_Good> goods;
        if (const Json* chars = backend::BackendData::memberOf(*data, "chars"); chars && chars->is_array()) {
            for (const Json& entry : *chars) {
                const Json* code = backend::BackendData::memberOf(entry, "Code");
                // An entry without a readable code is kept under an empty short code. The whole
                // entry becomes the good's properties, which is where sortCharRecruit finds its
                // keys.
                goods.emplace_back(code ? backend::BackendData::textOf(*code).value_or("") : "", entry);
            }
        }
        // The three-way result is turned into the strict "less" that the sort requires, so equal
        // goods must give false. Being stable, the sort leaves them in the order the backend sent.
        std::stable_sort(goods.begin(), goods.end(),
                         [](const Online_Good& a, const Online_Good& b) { return sortCharRecruit(a, b) < 0; });
        // The pointer leads into the answer's data, so the caller is given a copy of its own that
        // can outlive the answer, or null when there is no "categ".
        const Json* categ = backend::BackendData::memberOf(*data, "categ");
        callback(categ ? std::make_shared<Json>(*categ) : nullptr, goods);
    });
}

// The first key that separates the two goods decides, and later keys are not looked at. With the
// same Categ and prices 300 and 200, Price gives 1 and the second good goes first, whatever the
// names. A key that one side lacks, or that holds a number on one side and a text on the other, is
// passed over.
int Online::sortCharRecruit(const Online_Good& a, const Online_Good& b) {
    for (const char* key : {"Categ", "Price", "Name"}) {
        const Json* x = backend::BackendData::memberOf(a.vProperties, key);
        const Json* y = backend::BackendData::memberOf(b.vProperties, key);
        if (lessThan(x, y)) return -1;
        if (lessThan(y, x)) return 1;
    }
    // No key separated them: 0 makes the caller's "< 0" test false in both directions.
    return 0;
}

// Nothing is added to the account here. The recruit appears in it only through the reload that
// reloadAfter starts, so references to the account's pieces should not be kept across this call.
void Online::recruitChar(OnlineCallback<void(bool)> callback, const std::string& code) {
    vRecruitCallback = callback;
    auto request = event("Char_Recruit");
    request->setStringEventAttribute("cCode", code);
    sendEvent(request, [this, callback](const backend::LogEventResponse& r) { reloadAfter(r, callback); });
}

// The price and the duration of the upgrade are not sent: the request names only the piece and the
// attribute, and the result comes back with the reload.
void Online::startUpgrade(OnlineCallback<void(bool)> callback, const std::string& code, const std::string& attribute) {
    vUpgradeCallback = callback;
    auto request = event("Char_UpgradeAttribute");
    request->setStringEventAttribute("cCode", code).setStringEventAttribute("cAttribute", attribute);
    sendEvent(request, [this, callback](const backend::LogEventResponse& r) { reloadAfter(r, callback); });
}

// The account is neither changed nor reloaded here, unlike in startUpgrade. The caller gets the
// script data and has to bring its own view up to date.
void Online::doSpeedUp(OnlineCallback<void(bool, const JsonPtr&)> callback, const Online_Char& piece) {
    vSpeedUpCallback = callback;
    auto request = event("Char_SpeedUpJob");
    request->setStringEventAttribute("cCode", piece.vCharId);
    sendEvent(request, [callback](const backend::LogEventResponse& r) {
        // On a refusal the data is withheld, so a caller can't take the script data of a failed
        // request for a result.
        callback(!r.HasErrors(), r.HasErrors() ? nullptr : r.getScriptData());
    });
}

// The callback has no success flag, and the script data is handed over without a look at
// HasErrors, so the caller has to judge the outcome from the data itself.
void Online::doFinishJob(OnlineCallback<void(const JsonPtr&)> callback, const Online_Char& piece) {
    vFinishJobCallback = callback;
    auto request = event("Char_FinishJob");
    request->setStringEventAttribute("cCode", piece.vCharId);
    sendEvent(request, [callback](const backend::LogEventResponse& r) { callback(r.getScriptData()); });
}

void Online::getRegCard(OnlineCallback<void(bool, const JsonPtr&)> callback) {
    vRegCardCallback = callback;
    sendEvent(event("Shop_GetRegCard"), [this, callback](const backend::LogEventResponse& r) {
        JsonPtr data = r.getScriptData();
        if (r.HasErrors() || !backend::BackendData::present(data) || !data->is_object()) {
            // Refused (the budget, busy storage, not due yet) or unreadable: no card was given.
            Global::addLogTrace("Shop_GetRegCard refused:" + jsonText(r.getAttribute("error")));
            // The stored time of the next card is left as it was, since a refused answer is not
            // read any further.
            callback(false, nullptr);
            return;
        }
        // The number sent is divided by 1000 and rounded to the nearest whole, halves upwards:
        // 1700000001500 gives 1700000001.5, stored as 1700000002. Without the key the NaN test
        // keeps the earlier value, and without a loaded account there is nowhere to store it.
        double next = numberAt(*data, "NextRegCardTime");
        if (vUser && !std::isnan(next)) vUser->vNextRegCardTime = rt::roundHalfUp(next / 1000);
        const Json* given = backend::BackendData::memberOf(*data, "GivenCard");
        // The answer was accepted even if it has no "GivenCard": the caller then hears true with
        // null, so it must test the pointer before reading the card.
        callback(true, given ? std::make_shared<Json>(*given) : nullptr);
    });
}

// ---- shop -------------------------------------------------------------------------------------

void Online::getShopVirtualGoods(OnlineCallback<void(const Json&)> callback) {
    // Cards and packs arrive as two lists with different fields. Both are rewritten to the same
    // five keys, which lets one list hold them and sortGoodsForShop compare them. A refused or
    // unreadable answer gives an empty array, so the caller is answered all the same.
    vShopCallback = callback;
    sendEvent(event("Shop_GetVG"), [callback](const backend::LogEventResponse& r) {
        Json items = Json::array();
        JsonPtr data = r.getScriptData();
        if (backend::BackendData::present(data) && data->is_object()) {
            if (const Json* cards = backend::BackendData::memberOf(*data, "Cards"); cards && cards->is_array()) {
                for (const Json& c : *cards) {
                    // A field the card lacks becomes null instead of dropping the card. A card
                    // counts as one item, so "nb" is fixed at 1, while a pack brings its own
                    // number.
                    items.push_back({{"type", "Card"},
                                     {"price", c.value("Price", Json())},
                                     {"code", c.value("_id", Json())},
                                     {"time", c.value("Time", Json())},
                                     {"nb", 1}});
                }
            }
            if (const Json* packs = backend::BackendData::memberOf(*data, "Packs"); packs && packs->is_array()) {
                for (const Json& p : *packs) {
                    // Packs have no time of their own. The 0 puts them after every card with a
                    // positive time, and among themselves they are ordered by price.
                    items.push_back({{"type", "Pack"},
                                     {"price", p.value("Price", Json())},
                                     {"code", p.value("_id", Json())},
                                     {"time", 0},
                                     {"nb", p.value("Nb", Json())}});
                }
            }
        }
        // std::stable_sort needs random-access iterators, so the items are sorted in a plain
        // vector, which then becomes a JSON array again for the callback.
        std::vector<Json> sorted(items.begin(), items.end());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Json& a, const Json& b) { return sortGoodsForShop(a, b) < 0; });
        callback(Json(sorted));
    });
}

// Longest time first, then lowest price. A card with time 300 and price 50 goes before a pack with
// time 0 and price 10, because the price is read only when the times don't decide. Two packs at 20
// and 10 tie on time, and the one at 10 goes first.
int Online::sortGoodsForShop(const Json& a, const Json& b) {
    double ta = numberAt(a, "time"), tb = numberAt(b, "time");
    if (ta < tb) return 1;
    if (tb < ta) return -1;
    double pa = numberAt(a, "price"), pb = numberAt(b, "price");
    if (pa < pb) return -1;
    if (pb < pa) return 1;
    return 0;
}

// The account isn't reloaded after a purchase: the new balance is copied from the answer and the
// cards go to the caller, who has to show them.
void Online::buyVirtualGood(OnlineCallback<void(bool, const JsonPtr&)> callback, const std::string& code) {
    vBuyCallback = callback;
    auto request = event("Shop_Buy");
    request->setStringEventAttribute("vgCode", code);
    sendEvent(request, [this, callback](const backend::LogEventResponse& r) {
        if (r.HasErrors()) {
            JsonPtr error = r.getAttribute("error");
            // The error's own message is preferred for the report; an error without that member is
            // written out whole.
            const Json* message = error ? backend::BackendData::memberOf(*error, "message") : nullptr;
            Global::onError("Online.onBuyVirtualGood : " +
                            (message ? backend::BackendData::textOf(*message).value_or("") : jsonText(error)));
            callback(false, nullptr);
            return;
        }
        JsonPtr data = r.getScriptData();
        const Json* balance =
            backend::BackendData::present(data) ? backend::BackendData::memberOf(*data, "NewBalance") : nullptr;
        // The balance is the backend's total after the purchase, so it replaces the stored one and
        // no price is subtracted here. If the answer has none, the stored amount stays.
        if (balance && vUser) vUser->vHardCurrency = rt::toInt(backend::BackendData::numberOf(*balance));
        const Json* bought =
            backend::BackendData::present(data) ? backend::BackendData::memberOf(*data, "BoughtCards") : nullptr;
        // The purchase stands even without "BoughtCards": the caller hears true and null.
        callback(true, bought ? std::make_shared<Json>(*bought) : nullptr);
    });
}

void Online::getVirtualGoods(OnlineCallback<void(const std::vector<Online_Good>&)> callback, const std::string&) {
    vGoodsListCallback = callback;
    sendRequest<backend::ListVirtualGoodsRequest>(
        builder().createListVirtualGoodsRequest(), [callback](const backend::ListVirtualGoodsResponse& r) {
            std::vector<Online_Good> goods;
            // One unreadable good empties the whole list, so the caller gets either all the goods
            // or none, never the part read before the failure.
            try {
                for (const auto& good : r.getVirtualGoods()) {
                    JsonPtr properties = good.getPropertySet();
                    // A good without a property set gets a null JSON value, so it stays in the
                    // list and can still be bought by its short code.
                    goods.emplace_back(good.getShortCode().value_or(""), properties ? *properties : Json());
                }
            } catch (const backend::BackendTypeError&) {
                goods.clear();
            }
            callback(goods);
        });
}

// This call keeps its callback in no field of the session; only the handler below holds it.
void Online::doPurchaseVirtualGood(OnlineCallback<void(bool)> callback, const Online_Good& good) {
    auto request = builder().createBuyVirtualGoodsRequest();
    request->setCurrencyType(1).setQuantity(1).setShortCode(good.vShortCode);
    sendRequest<backend::BuyVirtualGoodsRequest>(request, [callback](const backend::BuyVirtualGoodResponse& r) {
        bool ok = !r.HasErrors();
        if (ok) {
            try {
                // An answer without errors is not enough: at least one bought item must be listed,
                // and a list that can't be read counts as a failed purchase.
                ok = !r.getBoughtItems().empty();
            } catch (const backend::BackendTypeError&) {
                ok = false;
            }
        }
        callback(ok);
    });
}

void Online::swapPosition(OnlineCallback<void(bool)> callback, Online_Char& pieceA, Online_Char& pieceB) {
    vSwapPositionCallback = callback;
    // The codes are copied because the account can be reloaded before the answer arrives, and the
    // two references may then no longer point to its pieces. The handler looks the pieces up again
    // by code.
    std::string codeA = pieceA.vCharId, codeB = pieceB.vCharId;
    auto request = event("Char_SwapPos");
    request->setStringEventAttribute("cCode1", codeA).setStringEventAttribute("cCode2", codeB);
    sendEvent(request, [this, callback, codeA, codeB](const backend::LogEventResponse& r) {
        if (r.HasErrors()) {
            // Refused (or no answer): the positions are read back from the backend, so
            // that the next match's team is the one it holds.
            Global::addLogTrace("Char_SwapPos refused:" + jsonText(r.getAttribute("error")));
            // The caller hears false however the reload ends, because the swap it asked for did
            // not happen; it is told only after the reload, when it can redraw from the positions
            // read back.
            loadUserDetails(OnlineCallback<void(bool)>(rt::Owner(this), [callback](bool) { callback(false); }));
            return;
        }
        // The backend swapped them: the account's pieces (those of the latest load) follow.
        auto a = vUser ? vUser->getChar(codeA) : nullptr;
        auto b = vUser ? vUser->getChar(codeB) : nullptr;
        // Both pieces must be found, or neither is touched: moving only one would leave two pieces
        // on the same position. With positions 3 and 7 they end as 7 and 3. The caller hears true
        // in either case, since the backend has made the swap.
        if (a && b) std::swap(a->vPosition, b->vPosition);
        callback(true);
    });
}

// ---- shirts and developer updates -------------------------------------------------------------

void Online::getShirtList(OnlineCallback<void(const JsonPtr&)> callback) {
    vShirtCallback = callback;
    sendEvent(event("Shirt_GetList"), [callback](const backend::LogEventResponse& r) {
        // Null stands for a refusal, the only sign of failure this callback can receive.
        callback(r.HasErrors() ? nullptr : r.getScriptData());
    });
}

void Online::buyShirt(OnlineCallback<void(bool)> callback, const std::string& code) {
    // Buying and selecting a shirt share this field, so it names whichever was asked last. Each
    // answer still reaches its own caller through the copy captured in the handler.
    vShirtChangeCallback = callback;
    auto request = event("Shirt_Buy");
    request->setStringEventAttribute("sCode", code);
    sendEvent(request, [this, callback](const backend::LogEventResponse& r) { reloadAfter(r, callback); });
}

void Online::selectShirt(OnlineCallback<void(bool)> callback, const std::string& code) {
    vShirtChangeCallback = callback;
    auto request = event("Shirt_Use");
    request->setStringEventAttribute("sCode", code);
    sendEvent(request, [this, callback](const backend::LogEventResponse& r) { reloadAfter(r, callback); });
}

void Online::tempUpdate(OnlineCallback<void(bool)> callback, const std::string& todo, int value,
                        const std::string& code, const std::string& attribute) {
    vTempCallback = callback;
    auto request = event("Temp_Update");
    // All four attributes go out on each call, defaults included. The value travels as a JSON
    // number and the other three as texts.
    request->setStringEventAttribute("todo", todo)
        .setStringEventAttribute("cCode", code)
        .setStringEventAttribute("cAttribute", attribute)
        .setJSONEventAttribute("value", Json(value));
    sendEvent(request, [this, callback](const backend::LogEventResponse& r) { reloadAfter(r, callback); });
}

// ---- leaderboards and profile -----------------------------------------------------------------

void Online::getLeaderBoardGeneral(decltype(vLeaderBoardCallback) callback) {
    vLeaderBoardCallback = callback;
    // The flag must be set before sendLeaderBoard runs, which reads it to choose the board of the
    // player's own entry.
    vLeaderBoardLocal = false;
    sendLeaderBoard(false, vLeaderBoardShortCodeGeneral, callback);
}

void Online::getLeaderBoardLocal(decltype(vLeaderBoardCallback) callback) {
    vLeaderBoardCallback = callback;
    vLeaderBoardLocal = true;
    // The country completes the board's name: "FR" gives "TrophiesPerCountry.country.FR". Without
    // an account or a country the bare prefix is sent.
    sendLeaderBoard(false, vLeaderBoardShortCodeLocal + (vUser && vUser->vCountry ? *vUser->vCountry : ""), callback);
}

void Online::getLeaderBoardFriends(decltype(vLeaderBoardCallback) callback) {
    vLeaderBoardCallback = callback;
    // Without a Facebook login no request is sent and the callback runs before this method
    // returns, so the caller must be ready for an answer during its own call.
    if (!Login::isFacebookLogged()) {
        callback("NoFacebook", {}, nullptr);
        return;
    }
    sendLeaderBoard(true, vLeaderBoardShortCodeGeneral, callback);
}

void Online::sendLeaderBoard(bool social, const std::string& shortCode, decltype(vLeaderBoardCallback) callback) {
    // The own-entry step reads the board flag as the request left it.
    std::string country = vUser && vUser->vCountry ? *vUser->vCountry : "";
    // For the friends board this can differ from shortCode: that call leaves the flag alone, so
    // after a local board the rows come from the general one and the own entry from the country's.
    // The name is fixed now and captured, so switching boards while the request is under way can't
    // mix them.
    std::string ownCode = vLeaderBoardLocal ? vLeaderBoardShortCodeLocal + country : vLeaderBoardShortCodeGeneral;
    auto handler = [this, ownCode, callback](const backend::LeaderboardDataResponse& r) {
        onLeaderBoardData(r, ownCode, callback);
    };
    // The two requests are different types with the same kind of answer, so a single handler
    // serves both.
    if (social) {
        auto request = builder().createSocialLeaderboardDataRequest();
        request->setEntryCount(vLeaderBoardNbPerPage).setLeaderboardShortCode(shortCode);
        sendRequest<backend::SocialLeaderboardDataRequest>(request, handler);
    } else {
        auto request = builder().createLeaderboardDataRequest();
        request->setEntryCount(vLeaderBoardNbPerPage).setLeaderboardShortCode(shortCode);
        sendRequest<backend::LeaderboardDataRequest>(request, handler);
    }
}

// A board takes two requests in a row: the rows arrive here, then the player's own entry is asked
// for, and the screen hears once, when both are known.
void Online::onLeaderBoardData(const backend::LeaderboardDataResponse& response, const std::string& shortCode,
                               decltype(vLeaderBoardCallback) callback) {
    LeaderBoardRows rows;
    try {
        rows = response.getData();
    } catch (const backend::BackendTypeError&) {
        // Unreadable rows become an empty board, and the second request still goes out, so the
        // caller gets its answer.
        rows.clear();
    }
    // The field holds the rows of the last answer to arrive, whichever board it was for. The
    // callback below uses its own captured copy, so a second board can't replace its rows.
    vLeaderBoardData = rows;
    auto request = builder().createLeaderboardsEntriesRequest();
    request->setLeaderboards(std::vector<std::string>{shortCode});
    sendRequest<backend::LeaderboardsEntriesRequest>(
        request, [rows, shortCode, callback](const backend::LeaderboardsEntriesResponse& r) {
            // The answer files its entries under the board's short code, so this must be the same
            // text that was sent in setLeaderboards.
            JsonPtr entries = r.HasErrors() ? nullptr : r.getAttribute(shortCode);
            JsonPtr own;
            // Only the first entry is used. A refusal, or a player with no entry on the board,
            // leaves `own` null, and the rows are delivered all the same.
            if (entries && entries->is_array() && !entries->empty()) own = std::make_shared<Json>(entries->front());
            callback("Data", rows, own);
        });
}

// The profile goes straight to the caller and is not stored, so looking at another player leaves
// the loaded account as it is. A refusal arrives as null.
void Online::loadProfile(OnlineCallback<void(const JsonPtr&)> callback, const std::string& userId) {
    vProfileCallback = callback;
    auto request = event("User_GetInfos");
    request->setStringEventAttribute("uid", userId);
    sendEvent(request, [callback](const backend::LogEventResponse& r) {
        callback(r.HasErrors() ? nullptr : r.getScriptData());
    });
}
