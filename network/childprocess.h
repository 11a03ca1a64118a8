#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

class QProcess;

// Ends and deletes a child process so that none of its handlers runs again: QProcess's own
// destructor would emit finished() while killing it, into handlers that no longer apply.
void discardProcess(QProcess *process);

#endif // CHILDPROCESS_H
