#pragma once
// Report documents as the report program stores them: a report card with school header,
// title, pupil data, a bordered grade table whose merge fields hold the grades, assessment
// paragraphs, remarks, signature lines and a footer, and the document variables of the
// page frame ("RM") and the school logo ("HG").

#include <string>

#include "samplegen/sample_class.h"

namespace qb6::samplegen {

// The stored document of a report, in the report's form (RTF or the tag form).
std::string ReportDocument(const SampleClass& klasse, const SamplePupil& pupil,
                           const SampleReport& report);

}  // namespace qb6::samplegen
