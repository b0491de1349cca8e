#include "signin/SignIn.h"

namespace brindlow {

void SignIn::connect(const Url& url) {
    // "app" = "1" first, then the page's own items but its "app" ones, in their order.
    std::vector<QueryItem> items{{"app", "1"}};
    for (QueryItem& item : url.queryItems().value_or(std::vector<QueryItem>{}))
        if (item.name != "app") items.push_back(std::move(item));
    const std::optional<Url> address = url.withQueryItems(items);
    if (!address) return;
    connectingSince_ = platform_.clock.now();
    platform_.opener.open(*address);
}

}  // namespace brindlow
