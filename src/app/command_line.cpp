/*
 * Turns the argument list into one CommandLine value and leaves printing and exiting to the
 * caller. The checks run in a fixed order and each returns at once: parse error, help, version,
 * then the number of files. So `--help` beside an unknown option gives the error, and `--help
 * --version` gives the help.
 */
#include "app/command_line.h"

#include <QCommandLineParser>

#include "base/product_info.h"

namespace qb6::app {

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Zeigt Zeugnisdateien (*.qb6, *.qb5) an, druckt Zeugnisse und speichert "
                       "die Zeugnisdaten als Notendatei."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Zeigt diese Hilfe an."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Zeigt die Programmversion an."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("datei"),
                                 QStringLiteral("Zeugnisdatei, die beim Start geöffnet wird."),
                                 QStringLiteral("[datei]"));

    CommandLine result;
    // parse() reports an unknown option by returning false, where process() would print and end
    // the program itself. The first element of `arguments` is taken as the program's name, not as
    // a file.
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::Error;
        result.output = parser.errorText() + QLatin1Char('\n');
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        // The parser's own headings are English, and its usage line names the running file.
        QString text = parser.helpText();
        // Drops everything up to the first line break; without one, indexOf gives -1 and mid(0)
        // keeps the whole text.
        text = text.mid(text.indexOf(QLatin1Char('\n')) + 1);
        text.replace(QStringLiteral("Options:"), QStringLiteral("Optionen:"));
        text.replace(QStringLiteral("Arguments:"), QStringLiteral("Argumente:"));
        result.output = QStringLiteral("Aufruf: qb6viewer [Optionen] [datei]\n") + text;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        result.output = QString::fromUtf8(kProductName) + QLatin1Char(' ') +
                        QString::fromUtf8(kProductVersion) + QLatin1Char('\n');
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        result.action = CommandLine::Action::Error;
        result.output = QStringLiteral("Es kann nur eine Zeugnisdatei angegeben werden.\n");
        return result;
    }
    // The action is still Run here, and `file` stays empty when no file was named.
    if (!files.isEmpty()) result.file = files.constFirst();
    return result;
}

}  // namespace qb6::app
