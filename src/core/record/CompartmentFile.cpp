#include "core/record/CompartmentFile.h"

bool OtdelFile::open(const QString &path)
{
    close();
    file_.setFileName(path);
    return file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void OtdelFile::close()
{
    if (file_.isOpen())
        file_.close();
}

int OtdelFile::recordCount() const
{
    return file_.isOpen() ? int(file_.size() / kPodotdelRecSize) : 0;
}

bool OtdelFile::readRecord(int index, TPodotdelRec &record)
{
    if (index < 0 || index >= recordCount() || !file_.seek(qint64(index) * kPodotdelRecSize))
        return false;
    TPodotdelRec read;
    if (file_.read(reinterpret_cast<char *>(&read), kPodotdelRecSize) != kPodotdelRecSize)
        return false;
    record = read;
    return true;
}
