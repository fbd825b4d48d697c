/*
 * Runs a star-rating panel from injection to destruction. Construct stores the two services and
 * takes the input lock, then Start subscribes to the buttons and draws the row with no star
 * chosen. A star click updates the rating, which the rate button later compares with the store
 * threshold. Both the rate and the close handler finish by raising Closed, and the subscription
 * made in Start answers that with Hide.
 */
#include "game/ui/rate_us_ui.h"

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/platform/url_opener.h"
#include "engine/scene/game_object.h"
#include "engine/scene/services.h"
#include "engine/ui/image.h"
#include "game/input/input.h"
#include "game/input/input_restriction.h"

namespace cascade {

namespace {
/// The identifier as a query value: letters, digits, '.', '_' and '-' stand; anything else is
/// percent-encoded, so no identifier can add to or end the address.
std::string QueryValue(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char is not valid for isalnum and would index kHex
    // below zero. A '/' (0x2F) splits into 2 and 15 and comes out as %2F.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
}  // namespace

std::string RateUsUI::GooglePlayLink() {
    return "https://play.google.com/store/apps/details?id=" + QueryValue(Application::Identifier());
}

void RateUsUI::Inject(const Services& services) {
    Construct(services.Get<IInput>(), services.Get<IUrlOpener>());
}

void RateUsUI::Construct(IInput& input, IUrlOpener& urlOpener) {
    _input = &input;
    _urlOpener = &urlOpener;
    _restriction = HeldInputLock(input);
}

void RateUsUI::Start() {
    if (Button* b = closeButton.Get()) _clicks.push_back(b->Clicked.Subscribe([this] { OnCloseClicked(); }));
    if (Button* b = rateButton.Get()) _clicks.push_back(b->Clicked.Subscribe([this] { OnRateClicked(); }));
    _hideOnClose = Closed.Subscribe([this] { Hide(); });
    for (size_t i = 0; i < stars.size(); ++i)
        if (Button* star = stars[i].Get())
            _clicks.push_back(star->Clicked.Subscribe([this, i] { StarClicked(int(i)); }));
    // The close and rate buttons are already connected here, so a panel without stars can still be
    // closed.
    if (stars.empty()) {
        Log::Error("RateUsUI on '", GetGameObject().Name(), "': the template has no stars to choose from");
        return;
    }
    StarClicked(-1);
}

void RateUsUI::StarClicked(int index) {
    if (stars.empty()) return;
    // With five stars, index 2 gives rating 3, lights 0 to 2 and dims 3 and 4; index -1 gives
    // rating 0.
    _rate = index + 1;
    // The first star is always written lit first; with no star chosen the second pass dims it.
    size_t lit = index < 0 ? 1 : std::min(size_t(index) + 1, stars.size());
    for (size_t i = 0; i < lit; ++i) SetStarSprite(i, activatedStar);
    for (size_t i = size_t(index + 1); i < stars.size(); ++i) SetStarSprite(i, deactivatedStar);
}

void RateUsUI::SetStarSprite(size_t index, const std::shared_ptr<const Sprite>& sprite) {
    if (Button* star = stars[index].Get())
        if (auto* image = star->GetGameObject().GetComponent<Image>()) image->SetSprite(sprite);
}

void RateUsUI::OnRateClicked() {
    // A rating of 3 does not pass the threshold, 4 does. A failed opening is only logged, so the
    // panel closes either way.
    if (_rate > StoreRatingThreshold && _urlOpener) {
        std::string link = GooglePlayLink();
        if (!_urlOpener->OpenUrl(link)) Log::Warning("The store page could not be opened: ", link);
    }
    Closed.Raise();
}

void RateUsUI::OnCloseClicked() {
    Closed.Raise();
}

void RateUsUI::Hide() {
    // Hide can be called directly as well as through Closed; the flag makes a repeated call do
    // nothing.
    if (_hidden) return;
    _hidden = true;
    _restriction.Release();
    cascade::Destroy(&GetGameObject());
}

}  // namespace cascade
