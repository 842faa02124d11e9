/*
 * Accepts only "list" with no more arguments or "add GROUP TEXT", opens the program database, and
 * works through a PhraseLibrary on it. add prints the new phrase id. Argument errors exit with 2,
 * database or library failures with 1.
 */
#include "CliCommand.h"
#include "TabText.h"
#include "core/ProgramHome.h"
#include "db/ProgramDatabase.h"
#include "messaging/PhraseLibrary.h"

#include <QSqlDatabase>

namespace {

// The phrase library: every phrase listed with its category (category id, category
// name, phrase id, text; a category without phrases once with the last two empty), and
// new phrases added to a category named by the user, which is created when missing.
class PhrasesCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("phrases"); }
    QString synopsis() const override { return QStringLiteral("phrases list | phrases add GROUP TEXT"); }
    QString summary() const override { return QStringLiteral("list the phrase library or add a phrase"); }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        const QString action = args.value(0);
        // add needs exactly GROUP and TEXT, so "add Greetings" with no text gets usage.
        const bool listing = action == QLatin1String("list") && args.size() == 1;
        if (!listing && !(action == QLatin1String("add") && args.size() == 3))
            return usage(err);

        const QString connection = QStringLiteral("cli-phrases");
        int rc = 0;
        {
            QString error;
            QSqlDatabase db = ProgramDatabase::open(ProgramHome::path(), connection, &error);
            // The library is built before the open check but is used only when the database is
            // open.
            PhraseLibrary library(db);
            if (!db.isOpen()) {
                err << "phrases: " << error << '\n';
                rc = 1;
            } else if (listing) {
                rc = list(library, out, err);
            } else if (const std::optional<int> id = library.addPhraseToGroup(args.at(1), args.at(2))) {
                out << *id << '\n';
            } else {
                err << "phrases: " << library.lastError() << '\n';
                rc = 1;
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return rc;
    }

private:
    int usage(QTextStream& err) const
    {
        err << "usage: velmora-cli " << synopsis() << '\n';
        return 2;
    }

    static int list(const PhraseLibrary& library, QTextStream& out, QTextStream& err)
    {
        const std::optional<QList<PhraseGroup>> groups = library.groups();
        if (!groups) {
            err << "phrases: " << library.lastError() << '\n';
            return 1;
        }
        for (const PhraseGroup& group : *groups) {
            // Each group costs one query. The first failure exits with 1, and rows already printed
            // stay on out.
            const std::optional<QList<Phrase>> phrases = library.phrases(group.id);
            if (!phrases) {
                err << "phrases: " << library.lastError() << '\n';
                return 1;
            }
            // The prefix is shared by every row of this group.
            const QString prefix = QString::number(group.id) + QLatin1Char('\t') + tabField(group.name);
            // The two empty fields keep the same column count as a phrase row.
            if (phrases->isEmpty())
                out << prefix << "\t\t\n";
            for (const Phrase& phrase : *phrases)
                out << prefix << '\t' << phrase.id << '\t' << tabField(phrase.message) << '\n';
        }
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(PhrasesCommand)
