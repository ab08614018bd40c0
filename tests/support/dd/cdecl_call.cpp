#include "cdecl_call.h"

asm(R"(
    .text
    .globl _CallCountingPops
_CallCountingPops:
    push %ebp
    mov %esp, %ebp
    push %esi
    push %edi
    mov 12(%ebp), %edx
    mov 16(%ebp), %ecx
1:  test %ecx, %ecx
    jz 2f
    push -4(%edx,%ecx,4)
    dec %ecx
    jmp 1b
2:  mov %esp, %esi
    call *8(%ebp)
    mov %esp, %ecx
    sub %esi, %ecx
    mov 20(%ebp), %edx
    mov %ecx, (%edx)
    lea -8(%ebp), %esp
    pop %edi
    pop %esi
    pop %ebp
    ret
)");
