#pragma once
// The allocator keeps what a large piece of work freed (a run read whole, a result set, a
// workbook's cells) for reuse, and the program would go on holding hundreds of megabytes it no
// longer uses: work of that size gives it back to the system when it ends.

namespace zar {

void GiveFreedMemoryBack();

}  // namespace zar
