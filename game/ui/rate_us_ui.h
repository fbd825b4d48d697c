#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/sprite.h"
#include "game/input/input.h"
#include "game/ui/ui_panels.h"

namespace cascade {

class IUrlOpener;

/// Asks for a rating with a row of stars. Rating above three stars opens the game's store page;
/// the rate and the close buttons end the panel with Closed, which hides it. While the panel
/// exists no swipe reaches the board; a tap on it outside its buttons does nothing.
class RateUsUI final : public Component, public IRateUsUI, public IPointerDownHandler {
public:
    /// Ratings above this open the store page.
    static constexpr int StoreRatingThreshold = 3;

    // Set by the template's builder.
    std::shared_ptr<const Sprite> activatedStar;
    std::shared_ptr<const Sprite> deactivatedStar;
    Ref<Button> closeButton;
    Ref<Button> rateButton;
    std::vector<Ref<Button>> stars;  ///< left to right; at least one

    /// The application-details page of the running game in the Android store.
    static std::string GooglePlayLink();

    /// The lock goes on here; the opener shows the store page.
    void Construct(IInput& input, IUrlOpener& urlOpener);

    /// Lights stars 0 … index and dims the rest; -1 lights none.
    void StarClicked(int index);
    /// The number of stars chosen, 0 before any.
    int Rate() const { return _rate; }

    /// Takes the input lock away and destroys the panel (runs because of Closed).
    void Hide() override;
    void OnPointerDown(PointerEventData&) override {}

protected:
    void Inject(const Services& services) override;
    void Start() override;

private:
    void OnRateClicked();
    void OnCloseClicked();
    void SetStarSprite(size_t index, const std::shared_ptr<const Sprite>& sprite);

    IInput* _input = nullptr;
    IUrlOpener* _urlOpener = nullptr;
    HeldInputLock _restriction;  ///< from Construct until Hide, or until the panel goes
    int _rate = 0;
    std::vector<Connection> _clicks;
    Connection _hideOnClose;
    bool _hidden = false;
};

}  // namespace cascade
