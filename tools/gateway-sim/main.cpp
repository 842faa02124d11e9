/*
 * Runs the simulator as a standalone process. It parses the options and optionally loads a JSON
 * state file into the simulator. It then checks the port and starts listening on loopback or on
 * every interface. Finally it prints the bound address and serves requests until the event loop
 * ends. A failure to read the file, load the state or listen exits with 1, and a bad port exits
 * with 2.
 */
#include "GatewaySimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-gateway-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Simulates the SmsService and TeleService SOAP gateways on one port.\n\n"
            "Descriptions: /smsservice/Service.asmx?WSDL, /interface/Service.asmx?WSDL,\n"
            "/ardelwebservice/service.asmx?WSDL. Operations: POST to the same paths.\n\n"
            "Control API (JSON bodies):\n"
            "  GET  /control/state                 whole state\n"
            "  POST /control/state                 replace the state (same form as --state)\n"
            "  POST /control/reset                 empty state\n"
            "  POST /control/account  {service:\"sms\"|\"tele\", user, password, balance}\n"
            "  POST /control/balance  {service, user, balance}   GET /control/balance?service=&user=\n"
            "  POST /control/incoming {user, fromtel, smsmsg, recvtime}\n"
            "  POST /control/fee      {user, record:{CallerID, CalledID, RecTime, HoldTime, FeeCode, fl, "
            "Flag_ID}}\n"
            "  POST /control/uploadtypes {types:[\".doc\", ...]}   file types UploadFile takes\n"
            "  POST /control/callstate {task, phone, state}   script a call or conference's states\n"
            "  POST /control/force    {operation, result}   (result null clears)\n"
            "  POST /control/delay    {operation, ms}       (operation \"\" = all)\n"
            "  POST /control/fault    {operation, kind: http500|soapfault|drop|hangup|malformed|none, count, "
            "text}\n"
            "  GET  /control/requests                      DELETE /control/requests\n"
            "  GET  /ping                                  a trivial answer\n\n"
            "State file: {\"smsPrice\":10, \"telePrice\":10, \"accounts\":[{\"service\":\"sms\",\n"
            "\"user\":\"demo\", \"password\":\"demo\", \"balance\":1575, \"incoming\":[{\"fromtel\":\n"
            "\"13800138000\", \"smsmsg\":\"...\", \"recvtime\":\"...\"}]}]}"));
    parser.addHelpOption();
    // The value is required and defaults to 8080 when the option is absent.
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (default 8080)."),
                                        QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption stateOption(QStringLiteral("state"),
                                         QStringLiteral("JSON file with the initial state."),
                                         QStringLiteral("file"));
    const QCommandLineOption anyOption(QStringLiteral("any"),
                                       QStringLiteral("Listen on every interface instead of loopback only."));
    parser.addOptions({portOption, stateOption, anyOption});
    parser.process(app);

    QTextStream err(stderr);
    GatewaySimulator simulator;
    if (parser.isSet(stateOption)) {
        QFile file(parser.value(stateOption));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "velmora-gateway-sim: cannot read " << file.fileName() << ": " << file.errorString()
                << '\n';
            return 1;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
        // The error text starts as the JSON parser's message, so a syntax error is what gets
        // reported. loadState may replace it with its own reason.
        QString error = parseError.errorString();
        // The state is loaded before listening, so the first request already sees it.
        if (!doc.isObject() || !simulator.loadState(doc.object(), &error)) {
            err << "velmora-gateway-sim: " << file.fileName() << ": " << error << '\n';
            return 1;
        }
    }
    bool portOk = false;
    // toUInt rejects text, signs and empty values. The range check then rejects anything a quint16
    // cannot hold; 0 passes and goes to start() unchanged.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "velmora-gateway-sim: bad port " << parser.value(portOption) << '\n';
        return 2;
    }
    // Loopback unless --any is given.
    const QHostAddress address = parser.isSet(anyOption) ? QHostAddress::Any : QHostAddress::LocalHost;
    const quint16 bound = simulator.start(address, quint16(port));
    if (bound == 0) {
        err << "velmora-gateway-sim: cannot listen on port " << port << '\n';
        return 1;
    }
    // Prints the port start() returned rather than the one asked for, which differs whenever 0 was
    // given.
    QTextStream(stdout) << "velmora-gateway-sim listening on http://" << address.toString() << ':' << bound
                        << Qt::endl;
    // Serves requests until the event loop exits; its exit code becomes the process's.
    return app.exec();
}
