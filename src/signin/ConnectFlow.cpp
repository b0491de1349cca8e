#include <algorithm>

#include "signin/SignIn.h"

namespace brindlow {

void SignIn::connect(const Url& url) {
    std::vector<QueryItem> items = url.queryItems().value_or(std::vector<QueryItem>{});
    std::erase_if(items, [](const QueryItem& item) { return item.name == "app"; });
    items.insert(items.begin(), QueryItem{"app", "1"});
    const std::optional<Url> address = url.withQueryItems(items);
    if (!address) return;
    connectingSince = platform_.clock.now();
    platform_.opener.open(*address);
}

}  // namespace brindlow
