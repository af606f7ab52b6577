#pragma once
// The squad on the server's clock: recruiting offers and recruitment, attribute training,
// injuries (from match rewards), speed-ups and the end of every timed job, line-up swaps,
// and the developers' test gifts. A job ends by itself once its time has passed: lazily
// whenever the account is read or a job is finished, and by a timer for injuries, which
// tells a connected player. The pieces playing a match that has not ended can be neither
// trained nor moved.
#include "server/Backend.h"
#include "server/Rewards.h"

namespace srv {

class SquadService {
public:
    explicit SquadService(Backend& backend, Rewards::Roll roll = Rewards::roll);

    // Seconds a client's clock may be ahead when it finishes a job (its count is local).
    static constexpr int FINISH_TOLERANCE_MS = 2000;

private:
    Reply offers(Call& call);
    Reply recruit(Call& call);
    Reply train(Call& call);
    Reply speedUp(Call& call);
    Reply finishJob(Call& call);
    Reply swapPositions(Call& call);
    Reply devUpdate(Call& call);
    void tick();

    // Ends the jobs whose time has passed; true when anything changed.
    bool settle(Account& account, bool injuriesOnly = false);
    // Ends a piece's job now: the training's attribute grows, the piece is active, the
    // job's experience (and a card on a level-up) is given. Returns what it gave.
    Json endJob(Account& account, Piece& piece);
    // The recruiting offers of an account: per category the first pieces it does not own.
    Json offerList(const Account& account) const;
    void store(Account& account);

    Backend& vBackend;
    Rewards::Roll vRoll;
    int64_t vLastSweep = 0;
};

}  // namespace srv
