// Who made the workbench and where to reach them: the credit and contact
// address of the tray tip, the site and e-mail address of the About banner.
// Read from a QSettings the caller owns, so tests give their own file.
//
//   QSettings settings(path, QSettings::IniFormat);
//   velna::ui::AuthorDetails author = velna::ui::ReadAuthorDetails(settings);
#pragma once

#include <QtCore/QSettings>
#include <QtCore/QString>

namespace velna::ui {

struct AuthorDetails {
  QString credit;   // "About/Credit"
  QString address;  // "About/Address"
  QString site;     // "About/Site"
  QString email;    // "About/Email"
};

// Missing or empty keys take the defaults.
AuthorDetails ReadAuthorDetails(const QSettings& settings);

// The tray tip and banner message made from the details.
QString TipTextOf(const AuthorDetails& author);
QString BannerMessageOf(const AuthorDetails& author);

}  // namespace velna::ui
