; LOCK_BYTE.COM: what a node's byte-range lock meets under a DOS emulator. Opens
; LOCK.DAT of the current directory (read/write, deny none, as the BBS's programs do),
; locks its byte 0 (INT 21h AX=5C00h) and writes the outcome to RESULT.TXT: "OK", or
; "ER" and the DOS error code in two hex digits (21 is a lock violation).
        org 100h
        mov ax, 3D42h                   ; open LOCK.DAT
        mov dx, lock_name
        int 21h
        jc failed
        mov [handle], ax
        mov ax, 5C00h                   ; lock 1 byte at offset 0
        mov bx, [handle]
        xor cx, cx
        xor dx, dx
        xor si, si
        mov di, 1
        int 21h
        jc failed
        mov dx, ok_text
        jmp report
failed: mov bl, al                      ; the error code as two hex digits
        shr al, 4
        call hex_digit
        mov [error_text + 2], al
        mov al, bl
        and al, 0Fh
        call hex_digit
        mov [error_text + 3], al
        mov dx, error_text
report: mov [text], dx
        mov ah, 3Ch                     ; RESULT.TXT
        xor cx, cx
        mov dx, result_name
        int 21h
        mov bx, ax
        mov ah, 40h
        mov dx, [text]
        mov cx, 2
        cmp dx, ok_text
        je .write
        mov cx, 4
.write: int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
hex_digit:
        add al, '0'
        cmp al, '9'
        jbe .done
        add al, 7
.done:  ret
handle      dw 0
text        dw 0
lock_name   db 'LOCK.DAT', 0
result_name db 'RESULT.TXT', 0
ok_text     db 'OK'
error_text  db 'ER00'
