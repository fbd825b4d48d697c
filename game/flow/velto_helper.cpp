#include "game/flow/velto_helper.h"

#include "engine/publisher/velto.h"

namespace cascade {

void VeltoHelper::ShowRewarded(std::function<void(bool)> onClose) {
    if (Velto::isRewardedAvailable(RewardedPlacement))
        Velto::showRewarded(RewardedPlacement, std::move(onClose));
    else if (onClose)
        onClose(false);
}

}  // namespace cascade
