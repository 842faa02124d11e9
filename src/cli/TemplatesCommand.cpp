/*
 * Implements the templates command over the program database. run validates the action first and,
 * for set, resolves the type argument, all before any connection is opened. It then either saves
 * one template through SmsTemplates or lists every type in the order SmsTemplates::types()
 * returns. The named connection is created and removed inside run, and the database handle is
 * scoped so it is destroyed before removeDatabase. Usage errors and unknown types exit with 2,
 * database failures with 1.
 */
#include "CliCommand.h"
#include "TabText.h"
#include "core/ProgramHome.h"
#include "db/ProgramDatabase.h"
#include "messaging/SmsTemplates.h"

#include <QSqlDatabase>

namespace {

// The six message templates of the SMS settings window: listed as type, name and text,
// and set one at a time by their type number or their name in the type list.
class TemplatesCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("templates"); }
    QString synopsis() const override { return QStringLiteral("templates list | templates set TYPE TEXT"); }
    QString summary() const override { return QStringLiteral("list or change the SMS templates"); }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        const QString action = args.value(0);
        std::optional<SmsTemplates::Type> type;
        if (action == QLatin1String("list")) {
            if (args.size() != 1)
                return usage(err);
        } else if (action == QLatin1String("set") && args.size() == 3) {
            // Argument 1 may be either the numeric type or the exact type name.
            type = typeNamed(args.at(1));
            if (!type) {
                err << "templates: no template type " << args.at(1) << '\n';
                return 2;
            }
        } else {
            return usage(err);
        }

        const QString connection = QStringLiteral("cli-templates");
        int rc = 0;
        {
            QString error;
            QSqlDatabase db = ProgramDatabase::open(ProgramHome::path(), connection, &error);
            if (!db.isOpen()) {
                err << "templates: " << error << '\n';
                rc = 1;
            } else if (type) {
                SmsTemplates templates(db);
                if (!templates.save(type->paramType, args.at(2))) {
                    err << "templates: " << templates.lastError() << '\n';
                    rc = 1;
                }
            } else {
                rc = list(SmsTemplates(db), out, err);
            }
        }
        // This is called only after the block has closed, because Qt treats a connection as still
        // in use while any QSqlDatabase handle to it is alive.
        QSqlDatabase::removeDatabase(connection);
        return rc;
    }

private:
    int usage(QTextStream& err) const
    {
        err << "usage: velmora-cli " << synopsis() << '\n';
        return 2;
    }

    static std::optional<SmsTemplates::Type> typeNamed(const QString& text)
    {
        // Text that parses as an integer is compared with paramType and with the name; any other
        // text is compared with the name only. The first type in list order that matches either
        // way wins, e.g. "3" picks the type whose paramType is 3.
        bool isNumber = false;
        const int number = text.toInt(&isNumber);
        for (const SmsTemplates::Type& type : SmsTemplates::types()) {
            if ((isNumber && type.paramType == number) || type.name == text)
                return type;
        }
        return std::nullopt;
    }

    // A template whose row is missing is listed without a text, as the window shows it.
    static int list(const SmsTemplates& templates, QTextStream& out, QTextStream& err)
    {
        for (const SmsTemplates::Type& type : SmsTemplates::types()) {
            const std::optional<QString> text = templates.text(type.paramType);
            // A missing text with no error means the row is absent, and that type is listed with
            // an empty third field. A missing text with an error stops the listing, and the lines
            // already printed stay on out.
            if (!text && !templates.lastError().isEmpty()) {
                err << "templates: " << templates.lastError() << '\n';
                return 1;
            }
            // tabField escapes backslashes, tabs and line breaks, so each template stays one
            // three-field line.
            out << type.paramType << '\t' << type.name << '\t' << tabField(text.value_or(QString())) << '\n';
        }
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(TemplatesCommand)
