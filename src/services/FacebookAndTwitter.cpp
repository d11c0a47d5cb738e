/*
 * Turns three menu actions into web addresses taken from the content settings and passes them to
 * the system's opener. Each action does nothing when the settings are absent.
 */
#include "services/FacebookAndTwitter.h"

#include "platform/core/World.h"
#include "platform/media/UrlOpener.h"
#include "platform/net/NetConfig.h"

namespace ds {

std::string FacebookAndTwitter::ratePage(const std::string& storeWebUrl, const std::string& packageId) {
  // The path brings its own leading slash, so storeWebUrl is expected to end without one.
  if (!isPackageId(packageId)) return {};
  return storeWebUrl + "/store/apps/details?id=" + packageId;
}

void FacebookAndTwitter::open(const std::string& url) {
  UrlOpener* opener = world().system<UrlOpener>();
  if (!opener) return;
  // Both a blank page setting and a package id refused by ratePage arrive here as an empty
  // address, which is logged and not opened.
  if (url.empty()) {
    world().log().engine("no address is configured for this link");
    return;
  }
  opener->open(url);
}

void FacebookAndTwitter::Twitter() {
  if (const ContentSettings* s = world().system<ContentSettings>()) open(s->config.twitterPageUrl);
}

void FacebookAndTwitter::FacebookLike() {
  if (const ContentSettings* s = world().system<ContentSettings>()) open(s->config.facebookPageUrl);
}

void FacebookAndTwitter::rateusbutton() {
  if (const ContentSettings* s = world().system<ContentSettings>())
    open(ratePage(s->config.storeWebUrl, s->config.ratePackageId));
}

void FacebookAndTwitter::visit(FieldVisitor& v) {
  v.operation("Twitter", [this] { Twitter(); });
  v.operation("FacebookLike", [this] { FacebookLike(); });
  v.operation("rateusbutton", [this] { rateusbutton(); });
}

}  // namespace ds
