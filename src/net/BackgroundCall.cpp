/*
 * Runs work on a new QThread and turns a thrown SoapError, or any std::exception as a Transport
 * error, into an optional error that done receives once the thread has finished.
 */
#include "BackgroundCall.h"

#include <QThread>
#include <memory>

namespace BackgroundCall {

void run(QObject* context, std::function<void()> work,
         std::function<void(const std::optional<SoapError>&)> done)
{
    // Shared by both lambdas: the worker writes it, and the finished handler reads it after the
    // thread has ended.
    auto error = std::make_shared<std::optional<SoapError>>();
    QThread* thread = QThread::create([work = std::move(work), error] {
        try {
            work();
        } catch (const SoapError& e) {
            *error = e;
        } catch (const std::exception& e) {
            *error = SoapError(SoapError::Kind::Transport, QString::fromLocal8Bit(e.what()));
        }
    });
    QObject::connect(thread, &QThread::finished, context, [error, done = std::move(done)] { done(*error); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace BackgroundCall
