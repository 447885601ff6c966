#include "ks/foundation/processor_check.h"

#include "ks/foundation/simd_availability.h"

#include <QApplication>
#include <QMessageBox>

#include <iostream>

namespace ks {

std::string processor_support_problem(const simd_availability& simd)
{
    if (simd.sse2 && simd.sse4_1)
        return std::string();
    return "Halvaro needs a processor with the SSE4.1 instruction set (x86-64 processors made since "
           "about 2008 have it). This processor does not offer it, so Halvaro cannot run on this computer.";
}

bool check_processor_support()
{
    std::string problem = processor_support_problem(simd_availability::instance());
    if (problem.empty())
        return true;
    std::cerr << problem << std::endl;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::critical(nullptr, QObject::tr("Unsupported processor"), QString::fromStdString(problem));
    return false;
}

} // namespace ks
