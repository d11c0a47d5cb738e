// The menu's three outside links: the maker's pages on two social networks and the store's page
// for rating the game, all from configuration, opened through the system's link opener.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ds {

class FacebookAndTwitter : public Component {
  DS_COMPONENT(FacebookAndTwitter)
 public:
  void Twitter();       // the maker's page on the first social network
  void FacebookLike();  // the maker's page on the second social network
  void rateusbutton();  // the store's web page for the configured package id

  // The rating page's address, or empty when the configuration gives no usable package id.
  static std::string ratePage(const std::string& storeWebUrl, const std::string& packageId);

  void visit(FieldVisitor& v) override;

 private:
  void open(const std::string& url);
};

}  // namespace ds
