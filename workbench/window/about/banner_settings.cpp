// Author details from settings, with defaults that name no real person.
#include "workbench/window/about/banner_settings.h"

#include "workbench/window/about/banner_text.h"
#include "workbench/window/tray/tray_icon_record.h"

namespace velna::ui {

namespace {

QString Read(const QSettings& settings, const char* key, const char* fallback) {
  const QString value = settings.value(QLatin1String(key)).toString().trimmed();
  return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

}  // namespace

AuthorDetails ReadAuthorDetails(const QSettings& settings) {
  return {Read(settings, "About/Credit", "Tarnwick Partners"),
          Read(settings, "About/Address", "example.org"),
          Read(settings, "About/Site", "www.example.org/velna"),
          Read(settings, "About/Email", "velna@example.org")};
}

// Both texts go to 8-bit fields; characters outside Latin-1 become '?'.
QString TipTextOf(const AuthorDetails& author) {
  return QString::fromLatin1(
      TrayTipText(author.credit.toLatin1().toStdString(), author.address.toLatin1().toStdString()));
}

QString BannerMessageOf(const AuthorDetails& author) {
  return QString::fromLatin1(
      BannerMessage(author.site.toLatin1().toStdString(), author.email.toLatin1().toStdString()));
}

}  // namespace velna::ui
