#include "core/app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Texts Qt's Bulgarian catalogue leaves out: the kinds the file dialogs' type column
// shows (Qt moved them to a context of their own that the catalogue does not know yet).
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char *source;
            const char16_t *text;
        } kTexts[] = {
            {"Folder", u"Папка"}, {"File Folder", u"Папка"}, {"Drive", u"Устройство"},
            {"Shortcut", u"Пряк път"}, {"Alias", u"Пряк път"}, {"Unknown", u"Неизвестен"},
        };
        for (const auto &entry : kTexts) {
            if (qstrcmp(sourceText, entry.source) == 0)
                return QString::fromUtf16(entry.text);
        }
        return {};
    }

    bool isEmpty() const override { return false; }
};

} // namespace

bool installQtTranslations(QCoreApplication &app)
{
    // The programs are Bulgarian whatever the desktop's language, so the catalogue is
    // chosen by name rather than by the system locale.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_bg"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    if (!QCoreApplication::installTranslator(translator))
        return false;
    return QCoreApplication::installTranslator(new MissingQtTexts(&app));
}
