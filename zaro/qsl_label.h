// The QSL label of the current record, to ZARO.TAC or to the printer.
#pragma once

namespace zaro {

// 0 when the label was written, 1 when it was not (the operator hears why).
int qsl_label(bool printer);

}  // namespace zaro
